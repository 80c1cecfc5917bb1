// A second process for the placing tests: opens the album of an information file through the
// album document, copies one photo item into a linked text row of every frame (a run of new text
// files) and ends without saving. RZ_KILL_POINT stops it where a kill would. Prints the number of
// the frames' text files that exist after the run. With a count, as many new frames are added at
// the album's end first (a run longer than the sample's pages).
//   rz_place_run <program folder> <information file> [count]
#include "appcontext.h"
#include "daodatabasepool.h"
#include "killpoint.h"
#include "layoutcache.h"
#include "messagebox.h"
#include "programfolder.h"
#include "registry.h"
#include "rowxmllink.h"
#include "vidavudoc.h"
#include "workphotostore.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = QApplication::arguments();
    if (a.size() != 3 && a.size() != 4) return 2;
    SetProgramFolder(a[1]);
    if (qEnvironmentVariableIsSet("RZ_KILL_POINT")) db::testing::setKillPoint(qEnvironmentVariable("RZ_KILL_POINT"));
    MessageBoxScript::set([](const ShownMessage& m) {
        QTextStream(stderr) << "message: " << m.text << Qt::endl;
        return MessageBoxScript::defaultAnswer(m);
    });
    CDaoDatabasePool pool;
    pool.OpenWorkspace();
    SetApplicationDatabasePool(&pool);
    int rc = 0;
    {
        CVidavuDoc doc;
        const QString info = a[2];
        CWorkPhotoStore store;
        if (!doc.OnOpenDocument(info)) {
            rc = 3;
        } else {
            store.SetStandardFolder(doc.GetStandardFolder());
            store.SetStandardKey(doc.GetStandardDbName());
            store.SetDataFolder(doc.GetAlbumFolder());
            if (store.LoadDefinitions() != 0) rc = 4;
            doc.SetWorkPhotoStore(&store);
        }
        if (rc == 0) {
            CAlbumPageStore* pages = doc.GetPageStore();
            CLayoutCache* cache = doc.GetLayoutCache();
            const qint32 layout = pages->GetItemLayout(pages->GetItem(0));
            QList<CRowXmlLink> rows;
            if (!cache->GetXmlLinkedRows(layout, rows) || rows.isEmpty()) rc = 5;
            else {
                rows[0].xmlLink = 4;
                cache->SetRowXmlLink(layout, rows);
            }
            const int added = a.size() == 4 ? a[3].toInt() : 0;
            if (rc == 0 && added > 0 && !pages->InsertItems(pages->GetItem(pages->GetItemCount() - 1), layout, 0, added, 1, 0, 0)) rc = 7;
            QList<qint32> frames;
            for (int i = 0; i < pages->GetItemCount(); ++i) {
                const qint32 frame = pages->GetItem(i);
                QString id;
                pages->GetXmlIdText(frame, id);
                store.ItemValues()->SetPhotoItemValue(id, QStringLiteral("4"), QStringLiteral("基礎工状況 ") + id, 0, 0);
                frames << frame;
            }
            for (const char* key : {"InPhoto", "WithTitle", "LeaveData", "SekoKanri"})
                SaveProfileSetting(AppProfileName(), QStringLiteral("XmlToAlbum"), QString::fromLatin1(key), QStringLiteral("0"));
            store.confirmCopy = [] { return true; };
            if (rc == 0 && store.CopyLinkedItemsToFrames(doc, frames) != 1) rc = 6;
            const int box = cache->GetTextSlotIndexAt(layout, 0);
            int written = 0;
            for (qint32 frame : std::as_const(frames))
                if (QFileInfo(pages->GetTextFilePath(frame, box).text()).isFile()) ++written;
            QTextStream(stdout) << "written " << written << Qt::endl;
        }
        doc.SetWorkPhotoStore(nullptr);
    }
    SetApplicationDatabasePool(nullptr);
    return rc;
}
