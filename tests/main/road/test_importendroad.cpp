// The desktop session's end (SIGTERM) while 画像取込 or フォルダ取込 runs: the import stops at
// the photo it is on, as its 中 断 stops it (nothing asked), and the close question comes once it
// has ended, not after the rest of the photos.
#include "aphotoviewex.h"
#include "camerapicture.h"
#include "decodebudget.h"
#include "daodatabasepool.h"
#include "killpoint.h"
#include "largejpeg.h"
#include "noisephotos.h"
#include "memorygroup.h"
#include "roadfixture.h"
#include "sanitized.h"
#include "smallimage.h"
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
        messagesBeforeTheQuestion = int(messages.size());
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
    int messagesBeforeTheQuestion = -1;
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
    // Nothing is asked; the import's word of its stop waits until the close question is answered,
    // and its キャンセル (the program stays) brings it.
    int stopWords = 0;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QString& m = messages[i];
        EXPECT_FALSE(m.contains(QStringLiteral("中断しますか"))) << m.toStdString();
        if (!m.contains(QStringLiteral("フォルダの取り込みを中断しました"))) continue;
        ++stopWords;
        EXPECT_GE(i, messagesBeforeTheQuestion) << "told before the close question: " << m.toStdString();
    }
    EXPECT_EQ(stopWords, 1) << messages.join(u'|').toStdString();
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

namespace {
// A process of the program's group (started by it) holding bytes of its own, touched, until its
// input ends.
std::unique_ptr<QProcess> startNeighbour(qint64 bytes)
{
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral("python3"),
             {QStringLiteral("-c"), QStringLiteral("import sys; b = bytearray(b'\\x01') * %1; print('held', flush=True); sys.stdin.read()").arg(bytes)});
    if (!p->waitForReadyRead(60000) || !p->readAllStandardOutput().contains("held")) return nullptr;
    return p;
}

void endNeighbour(QProcess& p)
{
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) p.kill(), p.waitForFinished(30000);
}

bool isAwaitingRoom(const QString& small)
{
    QFile f(small);
    return f.open(QIODevice::ReadOnly) && IsAwaitingRoomSmallImage(f.handle());
}
}  // namespace

// Imported while another process of the group holds all but a little of it, a photo that needs
// more than that little to be read gets the icon made for want of room; once the other has
// ended the photo list shows the photo's own small image, made from it in the same session; and
// the same when the program is started again after the other ended.
TEST_F(LimitedMemoryRoad, AnIconMadeForWantOfRoomGivesWayToThePhotosSmallImage)
{
    constexpr qint64 kMiB = 1024 * 1024, kLimit = 640 * kMiB;
    constexpr int kWidth = 6000, kHeight = 4800;  // 165 MiB of coefficients to read it at all
    const char* const kName = "LimitedMemoryRoad.AnIconMadeForWantOfRoomGivesWayToThePhotosSmallImage";
    if (!qEnvironmentVariableIsSet("RZ_ROOM_ROAD_FOLDER")) {
        // The sanitizer's shadow and its quarantine of freed blocks count against the group: the
        // room the road gives the photo after the neighbour ends is not there under it.
        if (kUnderAddressSanitizer) GTEST_SKIP() << "the room in the group is the sanitizer's";
        MemoryGroup group(QStringLiteral("road-room"), kLimit);
        if (!group.Ready()) GTEST_SKIP() << "no memory group can be made here";
        const QString folder = TestEnv::makeFolder(QStringLiteral("camera"));
        writeLargeJpegApart(folder + QStringLiteral("P1.JPG"), kWidth, kHeight, true);
        ASSERT_TRUE(QFile::copy(folder + QStringLiteral("P1.JPG"), folder + QStringLiteral("P2.JPG")));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RZ_ROOM_ROAD_FOLDER"), folder);
        env.remove(QStringLiteral("RZ_QUIT_AFTER_START"));
        env.remove(QStringLiteral("GTEST_FILTER"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        group.Start(child, QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QLatin1String(kName)});
        const bool ended = child.waitForFinished(480000);
        if (!ended) child.kill(), child.waitForFinished(30000);
        const QByteArray out = child.readAll();
        ASSERT_TRUE(ended) << out.toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("road: remade in the session")) << out.toStdString();
        EXPECT_TRUE(out.contains("road: remade after the restart")) << out.toStdString();
        return;
    }
    // In the group.
    const QString folder = qEnvironmentVariable("RZ_ROOM_ROAD_FOLDER");
    const QString album = QDir::cleanPath(doc()->GetAlbumFolder()) + u'/';
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    // Imports name beside a neighbour that leaves the program 120 MiB: its photo's small image and
    // the row the list shows for it.
    const auto importBesideNeighbour = [&](const QString& name, std::unique_ptr<QProcess>* neighbour, QString* small, int* photoId = nullptr) {
        qint64 held = -1;
        CDecodeBudget::MemoryLimit(QStringLiteral("/proc/self/cgroup"), QStringLiteral("/sys/fs/cgroup"), &held);
        ASSERT_GT(held, 0);
        *neighbour = startNeighbour(kLimit - held - 120 * kMiB);
        ASSERT_TRUE(*neighbour) << "the neighbour could not be started";
        CDaoDatabase* photos = GetPooledFolderDatabase(album, QStringLiteral("Photo.mdb"));
        ASSERT_TRUE(photos);
        const int before = photos->scalar(QStringLiteral("SELECT MAX(PhotoID) FROM TBL_PHOTO_MAIN")).toInt();
        messages.clear();
        dialogs.handler = road::choosingFiles(folder, {name});
        ASSERT_NO_FATAL_FAILURE(runCommand(ID_IMPORT_PHOTOS, 240));
        dialogs.handler = {};
        const int id = photos->scalar(QStringLiteral("SELECT MAX(PhotoID) FROM TBL_PHOTO_MAIN")).toInt();
        ASSERT_GT(id, before) << messages.join(u'|').toStdString();
        const QString stored = photos->scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = %1").arg(id)).toString();
        *small = album + QStringLiteral("small/S_") + QFileInfo(stored).completeBaseName() + QStringLiteral(".jpg");
        ASSERT_TRUE(isAwaitingRoom(*small)) << "not the icon made for want of room: " << small->toStdString() << " "
                                            << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages.join(u'|').contains(QStringLiteral("メモリの上限"))) << messages.join(u'|').toStdString();
        // Named for the want of room it is, never as a photo that does not read.
        EXPECT_TRUE(messages.join(u'|').contains(QStringLiteral("仮のアイコン"))) << messages.join(u'|').toStdString();
        EXPECT_FALSE(messages.join(u'|').contains(QStringLiteral("画像として読"))) << messages.join(u'|').toStdString();
        if (photoId) *photoId = id;
    };
    // The list's row of the photo whose small image is small, drawn.
    const auto shownRow = [&](const QString& small) {
        CAPhotoViewEx* list = frame()->photoList(0);
        int row = -1;
        for (int r = 0; list && r < list->GetRowCount() && row < 0; ++r)
            if (QFileInfo(list->GetRowText(r, 3)).fileName() == QFileInfo(small).fileName()) row = r;
        if (row >= 0) list->scrollToItem(list->item(row));
        return row;
    };
    // Waits until the list draws the row of small from the photo's own small image.
    const auto awaitOwnSmallImage = [&](const QString& small, const QImage& iconCell) {
        CAPhotoViewEx* list = frame()->photoList(0);
        bool shown = false;
        for (QDeadlineTimer deadline(120000); !shown && !deadline.hasExpired();) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            const int row = shownRow(small);
            shown = row >= 0 && !isAwaitingRoom(small) && list->GetRowBitmap(row) == 1 && list->RowPixmap(row).toImage() != iconCell;
        }
        ASSERT_TRUE(shown) << "the list still shows the icon of " << small.toStdString();
        const QImage own(small);
        EXPECT_EQ(own.width(), 400) << "the small image is the photo's own";
    };
    // The icon's cell as the list draws it.
    const auto iconCell = [&](const QString& small) {
        CAPhotoViewEx* list = frame()->photoList(0);
        int row = -1;
        for (QDeadlineTimer deadline(60000); !deadline.hasExpired();) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            if ((row = shownRow(small)) >= 0 && list->GetRowBitmap(row) == 1) return list->RowPixmap(row).toImage();
        }
        return QImage();
    };

    // In the session.
    std::unique_ptr<QProcess> neighbour;
    QString small1;
    int photo1 = 0;
    ASSERT_NO_FATAL_FAILURE(importBesideNeighbour(QStringLiteral("P1.JPG"), &neighbour, &small1, &photo1));
    const auto recordedPixels = [&](int id) {
        CDaoDatabase* photos = GetPooledFolderDatabase(album, QStringLiteral("Photo.mdb"));
        return photos ? photos->scalar(QStringLiteral("SELECT MasterFileNumberOfPixels FROM TBL_PHOTO_MAIN WHERE PhotoID = %1").arg(id)).toLongLong() : -1;
    };
    EXPECT_EQ(recordedPixels(photo1), 0) << "a photo not read whole has no pixel count";
    const QImage icon = iconCell(small1);
    ASSERT_FALSE(icon.isNull()) << "the list does not show the imported photo";
    ASSERT_TRUE(isAwaitingRoom(small1)) << "made again while the group has no room for it";
    endNeighbour(*neighbour);
    ASSERT_NO_FATAL_FAILURE(awaitOwnSmallImage(small1, icon));
    // Read whole now: its pixel count is recorded, so the delivery does not decode it again.
    EXPECT_EQ(recordedPixels(photo1), qint64(kWidth) * kHeight);
    std::printf("road: remade in the session\n");
    std::fflush(stdout);

    // After a restart, the neighbour ended while the program was not running.
    QString small2;
    ASSERT_NO_FATAL_FAILURE(importBesideNeighbour(QStringLiteral("P2.JPG"), &neighbour, &small2));
    bool asked = false;
    dialogs.handler = savingOnQuestion(asked);
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_FILE_SAVE, 60));
    watchdog.arm(QStringLiteral("exit"), 60);
    frame()->close();
    settle();
    app->ExitInstance();
    app.reset();
    watchdog.disarm();
    dialogs.handler = {};
    ASSERT_TRUE(isAwaitingRoom(small2));
    endNeighbour(*neighbour);
    ASSERT_NO_FATAL_FAILURE(startAgain());
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    ASSERT_NO_FATAL_FAILURE(awaitOwnSmallImage(small2, icon));
    std::printf("road: remade after the restart\n");
    std::fflush(stdout);
}
