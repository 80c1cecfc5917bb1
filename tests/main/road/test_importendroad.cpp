// The desktop session's end (SIGTERM) while 画像取込 or フォルダ取込 runs: the import stops at
// the photo it is on, as its 中 断 stops it (nothing asked), and the close question comes once it
// has ended, not after the rest of the photos.
#include "camerapicture.h"
#include "daodatabasepool.h"
#include "killpoint.h"
#include "largejpeg.h"
#include "noisephotos.h"
#include "roadfixture.h"
#include "stopquestion.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>

#include <csignal>
#include <cstdio>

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
    QStringList writePhotos(const QString& folder, int count) { return writeNoisePhotos(folder, count); }
    // The session's end signalled as the first photo of the run is copied (the program sees it
    // when the import next handles its window's events); the copies made after the import was
    // told to stop are counted. Each close question is counted and answered キャンセル, keeping
    // the program.
    void signalAtTheFirstCopy()
    {
        db::testing::setKillPoint(QStringLiteral("import-photo-copy"), [this] {
            // The point acts once: it is set again for the next copy.
            signalAtTheFirstCopy();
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
    EXPECT_LT(imported, kPhotos) << "the import went on after the session's end";
    EXPECT_LE(copiesAfterTheStop, 1) << "photos copied after the import was told to stop";
    EXPECT_TRUE(frame()->isVisible()) << "キャンセル keeps the program";
    for (const QString& m : messages) EXPECT_FALSE(m.contains(QStringLiteral("中断しますか"))) << m.toStdString();

    // The program goes on as before the session's end: what the next import has to say (an empty
    // file left out) is said.
    QFile empty(folder + QStringLiteral("EMPTY.JPG"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    messages.clear();
    dialogs.handler = road::choosingFiles(folder, {QStringLiteral("EMPTY.JPG")});
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_IMPORT_PHOTOS, 60));
    dialogs.handler = {};
    EXPECT_EQ(messages.filter(QStringLiteral("EMPTY.JPG")).size(), 1) << messages.join(u'|').toStdString();
}

// The session's end come while the list an import put up at its end (a file it left out) waits
// for its OK, a real window: the list is taken back and the close question comes, once; the
// photo imported stays.
TEST_F(ImportEndRoad, AListTheImportPutUpIsTakenBackAtTheSessionsEnd)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("camera"));
    QStringList names = writePhotos(folder, 1);
    QFile empty(folder + QStringLiteral("EMPTY.JPG"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    names << QStringLiteral("EMPTY.JPG");
    const int before = photoCount();
    MessageBoxScript::clear();
    bool listUp = false;
    QStringList others;
    const auto choose = road::choosingFiles(folder, names);
    dialogs.handler = [&](QDialog* d) {
        if (closeQuestion(d)) return true;
        auto* box = qobject_cast<QMessageBox*>(d);
        if (box && box->text().contains(QStringLiteral("EMPTY.JPG")) && !listUp) {
            listUp = true;
            ::raise(SIGTERM);
            return true;
        }
        if (box) others << box->text();
        return choose(d);
    };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_IMPORT_PHOTOS, 60));
    ASSERT_TRUE(listUp);
    ASSERT_NO_FATAL_FAILURE(awaitTheCloseQuestion());
    EXPECT_EQ(closeAsked, 1);
    EXPECT_TRUE(others.isEmpty()) << others.join(u'|').toStdString();
    EXPECT_EQ(photoCount() - before, 1);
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

namespace {
class LimitedMemoryRoad : public StartedSampleWork {};

// The program's own memory group where the machine lets a test make one below its own (v1's
// memory controller); empty where it does not.
QString ownMemoryGroupV1()
{
    QFile f(QStringLiteral("/proc/self/cgroup"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(':');
        if (parts.size() >= 3 && parts[1].split(',').contains("memory")) return QStringLiteral("/sys/fs/cgroup/memory") + QString::fromUtf8(parts[2]);
    }
    return {};
}
}  // namespace

// The program started in a memory group (a container's, a desktop's per-user slice; made for the
// test where the machine lets it) imports by 画像取込 a progressive photo in full colour
// resolution whose decode needs more than a quarter of the limit (as a 64 MP one needs in 1 GiB;
// smaller here, to the same proportion): it comes in with its picture, not as an icon refused for
// its working memory.
TEST_F(LimitedMemoryRoad, AProgressivePhotoThatFitsTheLimitIsImportedWhole)
{
    constexpr qint64 kMiB = 1024 * 1024, kLimit = 640 * kMiB;
    constexpr int kWidth = 6000, kHeight = 4800;  // 165 MiB of coefficients: more than a quarter
    if (!qEnvironmentVariableIsSet("RZ_LIMITED_ROAD_PHOTO")) {
        const QString own = ownMemoryGroupV1();
        const QString group = own + QStringLiteral("/road-limit-%1").arg(QCoreApplication::applicationPid());
        if (own.isEmpty() || !QDir().mkdir(group)) GTEST_SKIP() << "no memory group can be made here";
        struct Removed {
            QString group;
            ~Removed() { QDir().rmdir(group); }
        } removed{group};
        QFile limit(group + QStringLiteral("/memory.limit_in_bytes"));
        if (!limit.open(QIODevice::WriteOnly) || limit.write(QByteArray::number(kLimit)) <= 0) GTEST_SKIP() << "the group takes no memory limit here";
        limit.close();
        const QString folder = TestEnv::makeFolder(QStringLiteral("camera"));
        writeLargeJpegApart(folder + QStringLiteral("P.JPG"), kWidth, kHeight, true);
        // Put into the group before the program starts: its budget is set as it starts.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RZ_LIMITED_ROAD_PHOTO"), folder + QStringLiteral("P.JPG"));
        env.insert(QStringLiteral("RZ_LIMITED_ROAD_PROCS"), group + QStringLiteral("/cgroup.procs"));
        env.remove(QStringLiteral("RZ_QUIT_AFTER_START"));
        env.remove(QStringLiteral("GTEST_FILTER"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("echo $$ > \"$RZ_LIMITED_ROAD_PROCS\" && exec \"$0\" \"$1\""), QCoreApplication::applicationFilePath(),
                     QStringLiteral("--gtest_filter=LimitedMemoryRoad.AProgressivePhotoThatFitsTheLimitIsImportedWhole")});
        const bool ended = child.waitForFinished(300000);
        if (!ended) child.kill(), child.waitForFinished(30000);
        const QByteArray out = child.readAll();
        ASSERT_TRUE(ended) << out.toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("road: imported whole")) << out.toStdString();
        return;
    }
    // In the group.
    const QString photo = qEnvironmentVariable("RZ_LIMITED_ROAD_PHOTO");
    CDaoDatabase* photos = GetPooledFolderDatabase(QDir::cleanPath(doc()->GetAlbumFolder()) + u'/', QStringLiteral("Photo.mdb"));
    ASSERT_TRUE(photos);
    const int before = photos->scalar(QStringLiteral("SELECT MAX(PhotoID) FROM TBL_PHOTO_MAIN")).toInt();
    dialogs.handler = road::choosingFiles(QFileInfo(photo).path() + u'/', {QFileInfo(photo).fileName()});
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_IMPORT_PHOTOS, 240));
    dialogs.handler = {};
    const int id = photos->scalar(QStringLiteral("SELECT MAX(PhotoID) FROM TBL_PHOTO_MAIN")).toInt();
    ASSERT_GT(id, before) << messages.join(u'|').toStdString();
    EXPECT_EQ(photos->scalar(QStringLiteral("SELECT MasterFileNumberOfPixels FROM TBL_PHOTO_MAIN WHERE PhotoID = %1").arg(id)).toLongLong(),
              qint64(kWidth) * kHeight)
        << messages.join(u'|').toStdString();
    for (const QString& m : messages) EXPECT_FALSE(m.contains(QStringLiteral("作業領域"))) << m.toStdString();
    if (!HasFailure()) std::printf("road: imported whole\n");
    std::fflush(stdout);
}
