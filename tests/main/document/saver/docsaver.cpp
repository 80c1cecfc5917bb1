// A second process for the document tests: opens the album of an information file through the
// album document, makes the change of albumchange.h and then saves it ("save") or stays open
// unsaved ("unsaved"), or saves it under "Other.pex" beside it ("elsewhere"). RZ_KILL_POINT stops
// it where a kill would.
//   rz_doc_saver <program folder> <information file> <photo id> <photo file> save|unsaved|elsewhere
#include "albumchange.h"
#include "killpoint.h"
#include "messagebox.h"
#include "programfolder.h"
#include "vidavudoc.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = QApplication::arguments();
    if (a.size() != 6) return 2;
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
        const QString folder = info.left(info.size() - 4);
        if (!doc.OnOpenDocument(info)) rc = 3;
        else if (!albumchange::apply(folder, a[3].toInt(), a[4], doc.GetPhotoFileStore())) rc = 4;
        else if (a[5] == QLatin1String("unsaved")) db::testing::killPoint(QStringLiteral("album-unsaved"));
        else if (a[5] == QLatin1String("elsewhere")) {
            if (doc.SaveAlbum(QFileInfo(info).absolutePath() + QStringLiteral("/Other.pex")) != 1) rc = 5;
        } else if (doc.SaveAlbum(info) != 1) rc = 5;
    }
    SetApplicationDatabasePool(nullptr);
    return rc;
}
