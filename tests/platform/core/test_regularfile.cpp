// Opening a file found in a shared folder: only a regular file lying in the folder is opened, and
// nothing at any name makes the open wait.
#include "pipesentry.h"
#include "regularfile.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

struct Entry {
    const char* name;
    // Makes what stands at `path` (the folder is `folder`, another folder is `outside`).
    std::function<void(const QString& path, const QString& folder, const QString& outside)> make;
    FileRefusal read;   // what OpenRegularFile says
    FileRefusal write;  // what CreateRegularFile says
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(RegularFile, OnlyARegularFileInTheFolderIsOpenedAndNothingIsWaitedOn)
{
    const Entry entries[] = {
        {"a plain file", [](const QString& p, const QString&, const QString&) { writeFile(p, "own"); }, FileRefusal::None, FileRefusal::None},
        {"missing", [](const QString&, const QString&, const QString&) {}, FileRefusal::Missing, FileRefusal::None},
        {"a folder", [](const QString& p, const QString&, const QString&) { QDir().mkpath(p); }, FileRefusal::NotAFile, FileRefusal::NotAFile},
        {"a device", [](const QString& p, const QString&, const QString&) { QFile::link(QStringLiteral("/dev/zero"), p); }, FileRefusal::NotAFile,
         FileRefusal::Outside},
        {"a link inside", [](const QString& p, const QString& folder, const QString&) {
             writeFile(folder + QStringLiteral("/target"), "own");
             QFile::link(folder + QStringLiteral("/target"), p);
         },
         FileRefusal::None, FileRefusal::Outside},
        {"a link out", [](const QString& p, const QString&, const QString& outside) {
             writeFile(outside + QStringLiteral("/secret"), "secret");
             QFile::link(outside + QStringLiteral("/secret"), p);
         },
         FileRefusal::Outside, FileRefusal::Outside},
        {"a link to nothing", [](const QString& p, const QString&, const QString& outside) { QFile::link(outside + QStringLiteral("/gone"), p); },
         FileRefusal::Missing, FileRefusal::Outside},
    };
    int n = 0;
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        const QString folder = TestEnv::makeFolder(QStringLiteral("regular%1").arg(++n));
        const QString outside = TestEnv::makeFolder(QStringLiteral("outside%1").arg(n));
        const QString path = folder + QStringLiteral("NOTE.TXT");
        e.make(path, QDir::cleanPath(folder), QDir::cleanPath(outside));
        FileRefusal why = FileRefusal::Unopenable;
        QByteArray content;
        EXPECT_EQ(ReadRegularFile(path, &content, {}, &why), e.read == FileRefusal::None);
        EXPECT_EQ(why, e.read);
        EXPECT_FALSE(content.contains("secret"));
        if (e.read == FileRefusal::None) EXPECT_EQ(content, QByteArray("own"));
        EXPECT_EQ(CreateRegularFile(path, false, &why) != nullptr, e.write == FileRefusal::None);
        EXPECT_EQ(why, e.write);
    }
    // Nothing written through the link out.
    QFile secret(TestEnv::root() + QStringLiteral("/outside6/secret"));
    ASSERT_TRUE(secret.open(QIODevice::ReadOnly));
    EXPECT_EQ(secret.readAll(), QByteArray("secret"));
}

// A file the user picked by hand is the regular file its links lead to, wherever it lies; a link
// to anything else keeps its own name, and its open says what it is.
TEST(RegularFile, AFilePickedByHandIsTheRegularFileItsLinksLeadTo)
{
    const QString desktop = QDir::cleanPath(TestEnv::makeFolder(QStringLiteral("picked-desktop")));
    const QString pictures = QDir::cleanPath(TestEnv::makeFolder(QStringLiteral("picked-pictures")));
    writeFile(pictures + QStringLiteral("/x.JPG"), "mine");
    writeFile(desktop + QStringLiteral("/plain.JPG"), "plain");
    ASSERT_TRUE(QFile::link(pictures + QStringLiteral("/x.JPG"), pictures + QStringLiteral("/y.JPG")));
    ASSERT_TRUE(QFile::link(pictures + QStringLiteral("/y.JPG"), desktop + QStringLiteral("/two links.JPG")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), desktop + QStringLiteral("/zero.JPG")));
    ASSERT_TRUE(QFile::link(pictures, desktop + QStringLiteral("/folder.JPG")));
    ASSERT_TRUE(QFile::link(pictures + QStringLiteral("/gone.JPG"), desktop + QStringLiteral("/gone.JPG")));
    struct Case {
        QString picked, taken;
        FileRefusal open;
        QByteArray content;
    } cases[] = {
        {desktop + QStringLiteral("/plain.JPG"), desktop + QStringLiteral("/plain.JPG"), FileRefusal::None, "plain"},
        {desktop + QStringLiteral("/two links.JPG"), pictures + QStringLiteral("/x.JPG"), FileRefusal::None, "mine"},
        {desktop + QStringLiteral("/zero.JPG"), desktop + QStringLiteral("/zero.JPG"), FileRefusal::NotAFile, {}},
        {desktop + QStringLiteral("/folder.JPG"), desktop + QStringLiteral("/folder.JPG"), FileRefusal::NotAFile, {}},
        {desktop + QStringLiteral("/gone.JPG"), desktop + QStringLiteral("/gone.JPG"), FileRefusal::Missing, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked.toStdString());
        const QString taken = PickedFilePath(c.picked);
        EXPECT_EQ(taken, c.taken);
        FileRefusal why = FileRefusal::Unopenable;
        QByteArray content;
        EXPECT_EQ(ReadRegularFile(taken, &content, {}, &why), c.open == FileRefusal::None);
        EXPECT_EQ(why, c.open);
        EXPECT_EQ(content, c.content);
    }
}

// A pipe, also one a link inside the folder leads to, is neither opened to read nor written.
TEST(RegularFile, APipeIsRefusedWithoutWaiting)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("piped"));
    PipeSentry pipe(folder + QStringLiteral("LIST.DAT"));
    ASSERT_TRUE(pipe.made());
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("LIST.DAT"), folder + QStringLiteral("LINKED.DAT")));
    for (const QString name : {QStringLiteral("LIST.DAT"), QStringLiteral("LINKED.DAT")}) {
        SCOPED_TRACE(name.toStdString());
        FileRefusal why = FileRefusal::None;
        QByteArray content;
        EXPECT_FALSE(ReadRegularFile(folder + name, &content, {}, &why));
        EXPECT_EQ(why, FileRefusal::NotAFile);
        EXPECT_FALSE(CreateRegularFile(folder + name, true, &why));
    }
    pipe.stop();
    EXPECT_FALSE(pipe.opened());
}

// A file of a work written whole at a name where a link stands (to another work's file, or to
// nothing): the new file takes the link's place, what it led to is not touched.
TEST(RegularFile, AWholeFileSaveReplacesALinkAtItsNameAndNeverWritesThroughIt)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("work")) + u'/';
    const QString outside = TestEnv::makeFolder(QStringLiteral("otherwork")) + u'/';
    writeFile(outside + QStringLiteral("list.dat"), "theirs");
    struct Case {
        const char* name;
        QString linkTo;
    } const cases[] = {
        {"a link to another work's file", outside + QStringLiteral("list.dat")},
        {"a link to nothing", outside + QStringLiteral("gone.dat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + QStringLiteral("list.dat");
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(c.linkTo, path));
        CWholeFileSave out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("ours");
        ASSERT_TRUE(out.commit());
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), QByteArray("ours"));
        QFile theirs(outside + QStringLiteral("list.dat"));
        ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
        EXPECT_EQ(theirs.readAll(), QByteArray("theirs"));
        EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("gone.dat")));
    }
}

// What a whole-file writer wrote and put in place bears no writer's mark, so a user's copy of it
// made with its attributes (cp -a) is never taken for a stopped writer's file, and the file it
// replaced keeps its mode and group; a file a writer stopped before its commit left is told as one.
TEST(RegularFile, OnlyAStoppedWritersFileBearsTheWritersMark)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("marked")) + u'/';
    const QString path = folder + QStringLiteral("Velmora.pex");
    writeFile(path, "old");
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::chmod(name.constData(), 0664), 0);
    ASSERT_EQ(::chown(name.constData(), uid_t(-1), 100), 0);
    {
        CWholeFileSave out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("new");
        ASSERT_TRUE(out.commit());
    }
    const QString copy = path + QStringLiteral(".202612");
    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), path, copy});
    ASSERT_TRUE(cp.waitForFinished(30000) && cp.exitCode() == 0);
    EXPECT_FALSE(IsWholeFileWritersTemporary(path));
    EXPECT_FALSE(IsWholeFileWritersTemporary(copy));
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(st.st_gid, gid_t(100));

    // Stopped before its commit: what it wrote, linked under a name, is one.
    const QString left = folder + QStringLiteral("Velmora.pex.aB3xYz");
    CWholeFileSave out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("half");
    ASSERT_TRUE(out.flush());
    const QByteArray fd = "/proc/self/fd/" + QByteArray::number(out.handle());
    ASSERT_EQ(::linkat(AT_FDCWD, fd.constData(), AT_FDCWD, QFile::encodeName(left).constData(), AT_SYMLINK_FOLLOW), 0);
    EXPECT_TRUE(IsWholeFileWritersTemporary(left));
    out.cancelWriting();
}

// A file a writer adds beside the work's files takes the mode and group of the one it is told
// to be like, whatever the umask; beside none, those the folder gives (read and write only).
TEST(RegularFile, AFileMadeAnewTakesTheModeAndGroupOfTheWorksFile)
{
    const QString folder = TestEnv::makeFolder(QStringLiteral("shared")) + u'/';
    const QString work = folder + QStringLiteral("Photo.mdb");
    writeFile(work, "rows");
    // A group other than the one a new file gets (root may give any).
    const gid_t group = ::getgid() == 100 ? 101 : 100;
    ASSERT_EQ(::chmod(QFile::encodeName(work).constData(), 0660), 0);
    ASSERT_EQ(::chown(QFile::encodeName(work).constData(), uid_t(-1), group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0775), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), uid_t(-1), group), 0);
    const mode_t umask = ::umask(077);
    struct Case {
        const char* name;
        QString like;
        mode_t mode;
    };
    for (const Case& c : {Case{"beside the work's file", work, 0660}, Case{"in its folder", folder, 0664}}) {
        SCOPED_TRACE(c.name);
        const QString added = folder + QString::fromLatin1(c.name).replace(u' ', u'_') + QStringLiteral(".TXT");
        CWholeFileSave out(added, c.like);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("note");
        ASSERT_TRUE(out.commit());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(added).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_gid, group);
    }
    ::umask(umask);
}

// Folders the program adds to a work, however deep, take the mode (the set-group bit with it) and
// the group of the folder each is made in, whatever the umask; a folder already there is left as
// it is, and a file in the way fails the call.
TEST(RegularFile, AFolderMadeInAWorkTakesTheModeAndGroupOfItsFolder)
{
    const QString work = TestEnv::makeFolder(QStringLiteral("sharedwork"));
    const gid_t group = ::getgid() == 100 ? 101 : 100;
    ASSERT_EQ(::chown(QFile::encodeName(work).constData(), uid_t(-1), group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(work).constData(), 02770), 0);
    const QString kept = work + QStringLiteral("/Backup");
    ASSERT_EQ(::mkdir(QFile::encodeName(kept).constData(), 0700), 0);
    const mode_t umask = ::umask(077);
    EXPECT_TRUE(MakeWorkFolder(work + QStringLiteral("/small/a/b")));
    EXPECT_TRUE(MakeWorkFolder(kept));
    writeFile(work + QStringLiteral("/note"), "text");
    EXPECT_FALSE(MakeWorkFolder(work + QStringLiteral("/note/sub")));
    ::umask(umask);
    for (const char* made : {"/small", "/small/a", "/small/a/b"}) {
        SCOPED_TRACE(made);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(work + QLatin1String(made)).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, mode_t(02770));
        EXPECT_EQ(st.st_gid, group);
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode_t(0700));
}

// A name swapped between the look that judged it and the open, at each place a swap can stand:
// what is read is the file that was judged, or nothing; never the file a link leads to outside.
TEST(RegularFile, ANameSwappedBetweenItsLookAndItsOpenNeverReadsFromOutside)
{
    struct Case {
        const char* name;
        QString open;    // beneath the set
        bool withinSet;  // judged within the set (else within its own folder)
        // What the swap does, in the set's PHOTO/PIC folder; outside holds "secret" and a folder PIC of its own.
        std::function<void(const QString& pic, const QString& outside)> swap;
        FileRefusal expected;
    };
    const auto fileForLinkOut = [](const QString& pic, const QString& outside) {
        QFile::remove(pic + QStringLiteral("/P1.JPG"));
        QFile::link(outside + QStringLiteral("/secret"), pic + QStringLiteral("/P1.JPG"));
    };
    const auto folderForLinkOut = [](const QString& pic, const QString& outside) {
        QDir().rename(pic, pic + QStringLiteral(".old"));
        QFile::link(outside + QStringLiteral("/PIC"), pic);
    };
    const Case cases[] = {
        {"the file, judged within the set", QStringLiteral("PHOTO/PIC/P1.JPG"), true, fileForLinkOut, FileRefusal::Outside},
        {"the file, judged within its own folder", QStringLiteral("PHOTO/PIC/P1.JPG"), false, fileForLinkOut, FileRefusal::Outside},
        {"the file a link inside led to, after it was resolved", QStringLiteral("PHOTO/PIC/L1.JPG"), true, fileForLinkOut, FileRefusal::Outside},
        {"a folder on the way", QStringLiteral("PHOTO/PIC/P1.JPG"), true, folderForLinkOut, FileRefusal::None},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString set = QDir::cleanPath(TestEnv::makeFolder(QStringLiteral("swapset%1").arg(++n)));
        const QString outside = QDir::cleanPath(TestEnv::makeFolder(QStringLiteral("swapout%1").arg(n)));
        const QString pic = set + QStringLiteral("/PHOTO/PIC");
        ASSERT_TRUE(QDir().mkpath(pic) && QDir().mkpath(outside + QStringLiteral("/PIC")));
        writeFile(pic + QStringLiteral("/P1.JPG"), "inside");
        ASSERT_TRUE(QFile::link(QStringLiteral("P1.JPG"), pic + QStringLiteral("/L1.JPG")));
        writeFile(outside + QStringLiteral("/secret"), "secret");
        writeFile(outside + QStringLiteral("/PIC/P1.JPG"), "secret");
        int swaps = 0;
        regularfile::testing::SetBetweenLookAndOpen([&](const QString&) {
            if (swaps++ == 0) c.swap(pic, outside);
        });
        FileRefusal why = FileRefusal::Unopenable;
        QByteArray content;
        const bool read = ReadRegularFile(set + u'/' + c.open, &content, c.withinSet ? set : QString(), &why);
        regularfile::testing::SetBetweenLookAndOpen({});
        EXPECT_EQ(swaps, 1);
        EXPECT_EQ(why, c.expected);
        EXPECT_EQ(read, c.expected == FileRefusal::None);
        EXPECT_FALSE(content.contains("secret"));
        if (read) EXPECT_EQ(content, QByteArray("inside"));
    }
}

// A folder held once: its files are opened beneath it as it was opened, whatever is put at its
// name since; a folder that is a link out of its parent is not held.
TEST(RegularFile, AHeldFolderOpensItsOwnFilesWhateverIsPutAtItsName)
{
    const QString work = QDir::cleanPath(TestEnv::makeFolder(QStringLiteral("heldwork")));
    const QString other = QDir::cleanPath(TestEnv::makeFolder(QStringLiteral("heldother")));
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/small")) && QDir().mkpath(other + QStringLiteral("/small")));
    writeFile(work + QStringLiteral("/small/a.jpg"), "own");
    writeFile(other + QStringLiteral("/small/a.jpg"), "theirs");
    writeFile(other + QStringLiteral("/small/b.jpg"), "theirs");
    const CHeldFolder root(work);
    FileRefusal why = FileRefusal::Unopenable;
    const CHeldFolder small(root, QStringLiteral("small"), &why);
    ASSERT_TRUE(small.IsOpen());
    EXPECT_EQ(why, FileRefusal::None);
    EXPECT_EQ(small.Path(), work + QStringLiteral("/small"));
    EXPECT_TRUE(small.IsStillAtItsName());
    // The small folder moved aside and a link to another work's put in its place.
    ASSERT_TRUE(QDir().rename(work + QStringLiteral("/small"), work + QStringLiteral("/small.old")));
    ASSERT_TRUE(QFile::link(other + QStringLiteral("/small"), work + QStringLiteral("/small")));
    EXPECT_FALSE(small.IsStillAtItsName());
    std::unique_ptr<QFile> a = OpenRegularFileIn(small, QStringLiteral("a.jpg"), &why);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->readAll(), QByteArray("own"));
    EXPECT_FALSE(OpenRegularFileIn(small, QStringLiteral("b.jpg"), &why));
    EXPECT_EQ(why, FileRefusal::Missing);
    // Held again now: the link is not followed.
    const CHeldFolder linked(root, QStringLiteral("small"), &why);
    EXPECT_FALSE(linked.IsOpen());
    EXPECT_EQ(why, FileRefusal::Outside);
    EXPECT_FALSE(OpenRegularFileIn(linked, QStringLiteral("a.jpg")));
}
