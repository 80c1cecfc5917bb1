// The running program's batch album creation into a new album: the settings dialog asks for a
// new album, the name dialog names it, the layout program answers, and the work's photos are
// placed into the new album's frames as a run of the document's placement.
#include "albumset.h"
#include "albumviewfixture.h"
#include "batchcreatesettingdlg.h"
#include "commandids.h"
#include "commandrouter.h"
#include "layoutprogram.h"
#include "mainframe.h"
#include "nameinputdialog.h"
#include "vidavuapp.h"
#include "workphotostore.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QAbstractButton>
#include <QFile>
#include <QTimer>

using namespace albumviewtest;

namespace {

// Answers the two dialogs of the command as each is shown.
struct DialogAnswers : QObject {
    QString albumName;
    int settingsShown = 0, namesShown = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show) return false;
        if (auto* d = qobject_cast<CBatchCreateSettingDlg*>(o)) {
            ++settingsShown;
            QTimer::singleShot(0, d, [d] {
                d->group(0)->button(1)->setChecked(true);  // a new album
                d->group(1)->button(2)->setChecked(true);  // by shooting date
                d->accept();
            });
        } else if (auto* n = qobject_cast<NameInputDialog*>(o)) {
            ++namesShown;
            QTimer::singleShot(0, n, [this, n] {
                n->nameEdit()->setText(albumName);
                n->accept();
            });
        }
        return false;
    }
};

class BatchRun : public SampleAlbumView {
protected:
    void TearDown() override
    {
        if (app) {
            app->ExitInstance();
            app.reset();
        }
        SetLayoutProgramHost({});
        qunsetenv("RZ_PROGRAM_DIR");
        qunsetenv("RZ_RUNTIME_DIR");
        SampleAlbumView::TearDown();
    }
    void start()
    {
        openAlbum(6);
        // The program opens the album itself.
        view.reset();
        doc.reset();
        SetAppContext(nullptr);
        SetApplicationDatabasePool(nullptr);
        pool.CloseAll();
        qputenv("RZ_RUNTIME_DIR", TestEnv::makeFolder(QStringLiteral("run")).toLocal8Bit());
        qputenv("RZ_PROGRAM_DIR", TestEnv::programFolder().toLocal8Bit());
        // The layout program stands in by a script that chooses library layout 1.
        const QString program = TestEnv::programFolder() + QStringLiteral("/Plexor");
        QFile::remove(program);
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '1\\r\\n' > \"$RZ_PROGRAM_DIR/LayoutSelect.ini\"\n");
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ReadOwner);
        app = std::make_unique<CVidavuApp>();
        ASSERT_TRUE(app->InitInstance({QStringLiteral("Rovezeru"), launchPath})) << shownTexts().join(u'|').toStdString();
        QCoreApplication::sendPostedEvents();
        LayoutProgramHost host;
        host.anotherCopyBusy = [] { return false; };
        host.launchPath = [this] { return launchPath; };
        SetLayoutProgramHost(host);
        app->GetDocument()->SetAlbumCreated(true);
    }
    std::unique_ptr<CVidavuApp> app;
};

}  // namespace

TEST_F(BatchRun, ANewAlbumIsMadeAndTheWorksPhotosArePlacedIntoIt)
{
    start();
    CVidavuDoc* d = app->GetDocument();
    CAlbumSet* set = d->GetAlbumSet();
    const int albumsBefore = set->GetAlbumCount();
    QStringList photos;
    {
        CAlbumPageStore* before = d->GetPageStore();
        for (int i = 0; i < before->GetItemCount(); ++i) {
            QString id;
            before->GetXmlIdText(before->GetItem(i), id);
            photos << id;
        }
    }
    ASSERT_EQ(photos.size(), 6);

    DialogAnswers answers;
    answers.albumName = QStringLiteral("一括のアルバム");
    qApp->installEventFilter(&answers);
    MessageBoxScript::clearShown();
    app->GetRouter()->execute(ID_BATCH_ALBUM);
    qApp->removeEventFilter(&answers);

    EXPECT_EQ(answers.settingsShown, 1);
    EXPECT_EQ(answers.namesShown, 1);
    ASSERT_EQ(set->GetAlbumCount(), albumsBefore + 1) << shownTexts().join(u'|').toStdString();
    CAlbumSetEntry current;
    set->GetCurrentEntry(&current);
    EXPECT_EQ(current.name, answers.albumName);
    EXPECT_NE(set->GetCurrentAlbumId(), 0);

    // The new album holds the six photos, each frame naming its photo's picture and where the
    // picture came from, as the document's placement writes them.
    CAlbumPageStore* pages = d->GetPageStore();
    CItemDefinitionTable* work = app->GetMainFrame()->GetWorkPhotoStore();
    ASSERT_TRUE(work);
    QStringList placed;
    for (int i = 0; i < pages->GetItemCount(); ++i) {
        const qint32 frame = pages->GetItem(i);
        QString id;
        pages->GetXmlIdText(frame, id);
        if (!photos.contains(id)) continue;
        placed << id;
        QString picture, source;
        pages->GetPictureFile(frame, 1, picture);
        pages->GetPictureExFile(frame, 1, source);
        EXPECT_EQ(picture, work->GetPhotoFileName(id)) << "frame " << i;
        EXPECT_FALSE(source.isEmpty()) << "frame " << i;
    }
    std::sort(placed.begin(), placed.end());
    std::sort(photos.begin(), photos.end());
    EXPECT_EQ(placed, photos);
}
