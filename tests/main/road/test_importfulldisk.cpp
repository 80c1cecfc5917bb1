// 画像取込 onto a disk that fills part way, the work's book and album on a small tmpfs in a mount
// namespace of the test's own (the test runs itself again inside "unshare -m", where it may
// mount): the photos copied before the disk filled stay with their rows, the one that found no
// room leaves nothing behind, the one message names the full disk's folder and the room left,
// and 保存 after room was made saves at the first try. (When the engine gives the unsaved changes
// up, the run's files go with their rows: PhotoFileImport's test of a given-up transaction.)
#include "roadfixture.h"

#include "daodatabasepool.h"
#include "database.h"
#include "qstringprint.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <cstdio>
#include <sys/stat.h>

namespace {

const char* const kImportFullDiskInner = "RZ_ROAD_IMPORT_FULL_DISK";
const QString kDiskShort = QStringLiteral("ドライブの空き容量が不足しています。");

class ImportOnAFillingDisk : public road::StartedSampleWork {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kImportFullDiskInner)) return;  // the outer run starts the inner one
        road::StartedSampleWork::SetUp();
    }
    void TearDown() override
    {
        if (!qEnvironmentVariableIsSet(kImportFullDiskInner)) return;
        road::StartedSampleWork::TearDown();
        if (mounted) QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), disk});
    }
    // The album folder moved onto a disk of its own (the work's shared folder, on whose disk the
    // program keeps a large reserve, stays apart): the photos' disk can fill.
    void beforeStart(const SampleBook& book) override
    {
        disk = book.infoFile.left(book.infoFile.size() - 4);
        const QString aside = TestEnv::root() + QStringLiteral("/album-aside");
        ASSERT_TRUE(QDir().rename(disk, aside)) << disk.toStdString();
        ASSERT_TRUE(QDir().mkpath(disk));
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=48m"),
                                                        QStringLiteral("tmpfs"), disk}) != 0) {
            std::puts("cannot mount a tmpfs here");
            FAIL();
        }
        mounted = true;
        QDirIterator it(aside, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = disk + from.mid(aside.size());
            if (it.fileInfo().isDir()) ASSERT_TRUE(QDir().mkpath(to));
            else ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
        }
    }
    QString albumFolder() const
    {
        QString f = doc()->GetAlbumFolder();
        return f.endsWith(u'/') ? f : f + u'/';
    }
    int photoRows() const
    {
        CDaoDatabase* d = GetPooledFolderDatabase(albumFolder(), QStringLiteral("Photo.mdb"));
        return d ? d->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt() : -1;
    }
    // The album's photo files and small images (with any half-written one).
    QStringList storedFiles() const
    {
        const QStringList kinds = {QStringLiteral("*.jpg"), QStringLiteral("*.JPG"), QStringLiteral("*.part")};
        QStringList out = QDir(albumFolder()).entryList(kinds, QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& s : QDir(albumFolder() + QStringLiteral("small")).entryList(kinds, QDir::Files | QDir::Hidden, QDir::Name))
            out << QStringLiteral("small/") + s;
        return out;
    }
    // Camera pictures of noise (they hardly compress), count of them, in a folder off the disk.
    static QStringList noisePictures(const QString& folder, int count)
    {
        QDir().mkpath(folder);
        QStringList names;
        QImage picture(900, 700, QImage::Format_RGB32);
        for (int i = 0; i < count; ++i) {
            QRandomGenerator random(quint32(i + 1));
            for (int y = 0; y < picture.height(); ++y) {
                auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
                for (int x = 0; x < picture.width(); ++x) line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
            }
            const QString name = QStringLiteral("IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0'));
            QImageWriter w(folder + u'/' + name, "jpeg");
            w.setQuality(95);
            EXPECT_TRUE(w.write(picture)) << name.toStdString();
            names << name;
        }
        return names;
    }
    // All but `leave` bytes of the disk taken by another file of the user's.
    void fillDiskLeaving(qint64 leave, const QString& file = {})
    {
        const qint64 available = QStorageInfo(disk).bytesAvailable();
        ASSERT_GT(available, leave);
        QFile f(file.isEmpty() ? filler() : file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 16, 'x');
        for (qint64 left = available - leave; left > 0; left -= block.size())
            ASSERT_EQ(f.write(block.constData(), qMin<qint64>(left, block.size())), qMin<qint64>(left, block.size()));
        f.close();
    }
    QString filler() const { return disk + QStringLiteral("/other-work.bin"); }  // a file of the user's on that disk
    // Outside the mount namespace: runs this test again inside one (a child of its own) and
    // takes its outcome; false there. True in the child, which goes on with the test.
    static bool inner()
    {
        if (qEnvironmentVariableIsSet(kImportFullDiskInner)) return true;
        runInside();
        return false;
    }
    static void runInside()
    {
        if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
            GTEST_SKIP() << "no mount namespace here";
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kImportFullDiskInner), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        p.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QCoreApplication::applicationFilePath(),
                                            QStringLiteral("--gtest_filter=ImportOnAFillingDisk.") + QLatin1String(test->name())});
        ASSERT_TRUE(p.waitForFinished(300000));
        const QString output = QString::fromUtf8(p.readAll());
        if (output.contains(QStringLiteral("cannot mount a tmpfs here"))) GTEST_SKIP() << output.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }

    QString disk;
    bool mounted = false;
};

}  // namespace

TEST_F(ImportOnAFillingDisk, ACutRunKeepsFilesWithTheirRowsNamesTheDiskAndTheNextSaveSaves)
{
    if (!inner()) return;
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    const QString camera = TestEnv::root() + QStringLiteral("/camera");
    const QStringList names = noisePictures(camera, 16);
    const int rowsBefore = photoRows();
    const QStringList filesBefore = storedFiles();
    ASSERT_GT(rowsBefore, 0);
    ASSERT_EQ(QDir(albumFolder()).canonicalPath(), QDir(disk).canonicalPath());
    // Room for a few of the pictures, not for all of them.
    ASSERT_NO_FATAL_FAILURE(fillDiskLeaving(qint64(4) << 20));

    dialogs.handler = choosingFiles(camera, names);
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_IMPORT_PHOTOS, 120));
    dialogs.handler = nullptr;
    const QStringList shown = messages;

    // Said once, with the disk's folder and the room left.
    const QString folder = QDir::toNativeSeparators(albumFolder().chopped(1));
    ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("ファイルの取り込みに失敗しました。\n") + kDiskShort)) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(folder + QStringLiteral("：空き "))) << shown[0].toStdString();
    // The photos copied before the disk filled are in the album, each with its row and small
    // image; nothing of the one that found no room, no half-written file.
    const int added = photoRows() - rowsBefore;
    EXPECT_GT(added, 0);
    EXPECT_LT(added, names.size());
    // And how many came in: those stay.
    EXPECT_TRUE(shown[0].contains(QStringLiteral("%1 枚のうち %2 枚を取り込みました。").arg(QString::number(names.size()), QString::number(added))))
        << shown[0].toStdString();
    const QStringList files = storedFiles();
    EXPECT_EQ(files.size(), filesBefore.size() + 2 * added) << files.join(u' ').toStdString();
    for (const QString& f : filesBefore) EXPECT_TRUE(files.contains(f)) << f.toStdString();
    EXPECT_TRUE(files.filter(QStringLiteral(".part")).isEmpty()) << files.join(u' ').toStdString();

    // 保存 with the disk full: the same words as the import's, with the folder, the room
    // left, what to do and the error icon; nothing is written.
    if (QStorageInfo(disk).bytesAvailable() > (64 << 10)) ASSERT_NO_FATAL_FAILURE(fillDiskLeaving(64 << 10, filler() + QStringLiteral(".2")));
    MessageBoxScript::clearShown();
    messages.clear();
    dialogs.handler = [](QDialog* d) { return clickButton(d, QStringLiteral("保存(&S)")); };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_FILE_SAVE, 120));
    dialogs.handler = nullptr;
    QFile::remove(filler() + QStringLiteral(".2"));
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[0].startsWith(kDiskShort)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(folder + QStringLiteral("：空き "))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("もう一度保存してください"))) << messages[0].toStdString();
    ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
    EXPECT_EQ(MessageBoxScript::shown().last().icon(), unsigned(MB_ICONERROR));

    // Room made; 保存 (the launcher's index question answered 保存) saves at the first try.
    ASSERT_TRUE(QFile::remove(filler()));
    messages.clear();
    dialogs.handler = [](QDialog* d) { return clickButton(d, QStringLiteral("保存(&S)")); };
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_FILE_SAVE, 120));
    dialogs.handler = nullptr;
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_TRUE(dialogs.shown.last().endsWith(QStringLiteral("インデックスの保存"))) << dialogs.shown.join(u'|').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

    // Ended with 保存しない: the next session opens what was saved, the same rows and files.
    dialogs.handler = [](QDialog* d) { return clickButton(d, QStringLiteral("保存しない(&N)")); };
    endProgram();
    dialogs.handler = nullptr;
    ASSERT_NO_FATAL_FAILURE(startAgain());
    EXPECT_EQ(photoRows(), rowsBefore + added);
    EXPECT_EQ(storedFiles(), files);
}

// 画像取込 of a picture with less room left on the album's disk than it takes: the one message
// names the album's folder, the room left and the room needed; nothing of the picture stays.
TEST_F(ImportOnAFillingDisk, TooLittleRoomForOnePictureNamesTheFolderAndTheFigures)
{
    if (!inner()) return;
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    const QString camera = TestEnv::root() + QStringLiteral("/camera");
    const QStringList names = noisePictures(camera, 1);
    const int rowsBefore = photoRows();
    const QStringList filesBefore = storedFiles();
    ASSERT_NO_FATAL_FAILURE(fillDiskLeaving(qint64(64) << 10));
    dialogs.handler = [&](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        if (!fd) return false;
        fd->setDirectory(camera);
        fd->selectFile(names.first());
        QMetaObject::invokeMethod(fd, "accept");
        return true;
    };
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_IMPORT_PHOTOS, 120));
    dialogs.handler = nullptr;
    const QString folder = QDir::toNativeSeparators(albumFolder().chopped(1));
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[0].contains(kDiskShort + QStringLiteral("（") + folder + QStringLiteral("：空き "))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("、必要 "))) << messages[0].toStdString();
    EXPECT_EQ(photoRows(), rowsBefore);
    EXPECT_EQ(storedFiles(), filesBefore);
}

namespace {
class ImportOfAPipe : public road::StartedSampleWork {};
}  // namespace

// A pipe named like a picture among the chosen files: the run's summary names it as no picture
// file, in the user's words; the picture beside it comes in.
TEST_F(ImportOfAPipe, APipeAmongThePicturesIsNamedAsNoPictureFile)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    const QString camera = TestEnv::root() + QStringLiteral("/camera");
    QDir().mkpath(camera);
    ASSERT_TRUE(cameraPicture(QSize(320, 240)).save(camera + QStringLiteral("/IMG_0001.JPG"), "JPG"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(camera + QStringLiteral("/fifo.jpg")).constData(), 0600), 0);
    CDaoDatabase* photos = GetPooledFolderDatabase(doc()->GetAlbumFolder(), QStringLiteral("Photo.mdb"));
    ASSERT_TRUE(photos);
    const int rowsBefore = photos->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt();
    dialogs.handler = [&](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        if (!fd) return false;
        fd->setDirectory(camera);
        fd->selectFile(QStringLiteral("\"IMG_0001.JPG\" \"fifo.jpg\""));
        QMetaObject::invokeMethod(fd, "accept");
        return true;
    };
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_IMPORT_PHOTOS, 60));
    dialogs.handler = nullptr;
    EXPECT_EQ(photos->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt(), rowsBefore + 1);
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("fifo.jpg: 画像ファイルではありません"))) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QStringLiteral("empty file"))) << messages[0].toStdString();
}
