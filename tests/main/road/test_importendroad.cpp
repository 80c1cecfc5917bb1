// The desktop session's end (SIGTERM) while 画像取込 or フォルダ取込 runs: the import stops at
// the photo it is on, as its 中 断 stops it (nothing asked), and the close question comes once it
// has ended, not after the rest of the photos.
#include "camerapicture.h"
#include "daodatabasepool.h"
#include "killpoint.h"
#include "roadfixture.h"
#include "stopquestion.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <csignal>

namespace {
using road::StartedSampleWork;
constexpr int kPhotos = 12;

class ImportEndRoad : public StartedSampleWork {
protected:
    int photoCount()
    {
        CDaoDatabase* photos = GetPooledFolderDatabase(QDir::cleanPath(doc()->GetAlbumFolder()) + u'/', QStringLiteral("Photo.mdb"));
        return photos ? photos->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt() : -1;
    }
    // count camera photos in a folder of their own.
    QStringList writePhotos(const QString& folder, int count)
    {
        QStringList names;
        for (int i = 0; i < count; ++i) {
            names << QStringLiteral("IMG_%1.JPG").arg(100 + i);
            EXPECT_TRUE(cameraPicture(QSize(320 + i, 240)).save(folder + names.last(), "JPG"));
        }
        return names;
    }
    // The session's end signalled as the first photo of the run is copied (the program sees it
    // when the import next handles its window's events); the copies made after the import was
    // told to stop are counted. Each close question is counted and answered キャンセル, keeping
    // the program.
    void signalAtTheFirstCopy()
    {
        db::testing::setKillPoint(QStringLiteral("import-photo-copy"), [this] {
            if (ImportStoppedForTheEnd()) ++copiesAfterTheStop;
            if (signalled) return;
            signalled = true;
            ::raise(SIGTERM);
        });
    }
    bool closeQuestion(QDialog* d)
    {
        if (d->objectName() != QLatin1String("IndexCloseQuestion")) return false;
        ++closeAsked;
        return clickButton(d, QStringLiteral("キャンセル"));
    }
    // Events handled (as the program's event loop handles them) until the close question came.
    void awaitTheCloseQuestion()
    {
        watchdog.arm(QStringLiteral("the close question"), 90);
        for (QDeadlineTimer deadline(60000); closeAsked == 0 && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        watchdog.disarm();
        db::testing::setKillPoint(QString());
        dialogs.handler = {};
    }
    bool signalled = false;
    int closeAsked = 0, copiesAfterTheStop = 0;
};
}  // namespace

TEST_F(ImportEndRoad, TheSessionsEndStopsAPhotoImportAndAsksTheCloseQuestion)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("camera"));
    const QStringList names = writePhotos(folder, kPhotos);
    const int before = photoCount();
    signalAtTheFirstCopy();
    const auto choose = road::choosingFiles(folder, names);
    dialogs.handler = [this, choose](QDialog* d) { return closeQuestion(d) || choose(d); };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_IMPORT_PHOTOS, 120));
    ASSERT_TRUE(signalled);
    const int imported = photoCount() - before;
    ASSERT_NO_FATAL_FAILURE(awaitTheCloseQuestion());
    EXPECT_EQ(closeAsked, 1);
    EXPECT_GE(imported, 1) << "the photo being copied comes in";
    EXPECT_LT(imported, kPhotos) << "the import went on after the session's end";
    EXPECT_LE(copiesAfterTheStop, 1) << "photos copied after the import was told to stop";
    EXPECT_TRUE(frame()->isVisible()) << "キャンセル keeps the program";
    for (const QString& m : messages) EXPECT_FALSE(m.contains(QStringLiteral("中断しますか"))) << m.toStdString();
}

TEST_F(ImportEndRoad, TheSessionsEndStopsAFolderImportAndAsksTheCloseQuestion)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("site"));
    const QStringList names = writePhotos(folder + u'/', kPhotos);
    const int before = photoCount();
    signalAtTheFirstCopy();
    QAction* import = menuItem(ID_IMPORT_FOLDER);
    ASSERT_TRUE(import);
    CmTreeCtrl* tree = showTreeMode(0, 0);
    ASSERT_TRUE(tree && tree->topLevelItemCount() > 0);
    tree->setCurrentItem(tree->topLevelItem(0));
    settle();
    // The folder chosen in フォルダ取込's file dialog.
    dialogs.handler = [this, folder](QDialog* d) {
        if (closeQuestion(d)) return true;
        auto* files = qobject_cast<QFileDialog*>(d);
        if (!files) return false;
        files->setDirectory(QFileInfo(QDir::cleanPath(folder)).absolutePath());
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(QDir::cleanPath(folder));
        QMetaObject::invokeMethod(files, "accept");
        return true;
    };
    watchdog.arm(QStringLiteral("フォルダ取込"), 180);
    import->trigger();
    settle();
    watchdog.disarm();
    ASSERT_TRUE(signalled);
    const int imported = photoCount() - before;
    ASSERT_NO_FATAL_FAILURE(awaitTheCloseQuestion());
    EXPECT_EQ(closeAsked, 1);
    EXPECT_LT(imported, kPhotos) << "the import went on after the session's end";
    EXPECT_LE(copiesAfterTheStop, 1) << "photos copied after the import was told to stop";
    for (const QString& m : messages) {
        EXPECT_FALSE(m.contains(QStringLiteral("中断しますか"))) << m.toStdString();
        EXPECT_FALSE(m.contains(QStringLiteral("フォルダの取り込みを中断しました"))) << m.toStdString();
    }
}
