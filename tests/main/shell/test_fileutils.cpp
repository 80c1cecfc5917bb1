/*
 * Exercises searching, copying, moving, deleting, renaming and measuring files, mostly on real
 * trees built anew under TestEnv::root(). Disk space is the exception: where numbers must be
 * exact, FakeDisks replaces the process-wide query as long as it lives. Folder reads are counted
 * through inotify, which shows whether a listing was reused. Other hooks, for the shared folder
 * and the album files, are set by single tests and cleared at their end, since later tests would
 * meet them too.
 */
#include "filefindex.h"
#include "fileoperation.h"
#include "fileutil.h"
#include "fileutils.h"
#include "folderlisting.h"
#include "messagebox.h"
#include "resourcestrings.h"

#include <gtest/gtest.h>

#include "shelltestutil.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace shelltest;

namespace {
// FindFile tells whether there is a first match. FindNextFile then steps onto an entry and tells
// whether another follows it. The name must therefore be taken even when FindNextFile returns
// false: with a single match the loop runs once, and that call already answers false.
QStringList walk(CFileFindEx& ff, const QString& pattern, CFileFindEx::Case c = CFileFindEx::Case::Insensitive)
{
    QStringList names;
    bool more = ff.FindFile(pattern, c);
    while (more) {
        more = ff.FindNextFile();
        names.append(ff.GetFileName());
    }
    return names;
}

// Answers every disk query with a fixed volume per path prefix.
struct FakeDisks {
    struct Volume {
        QString prefix;
        DiskSpaceInfo info;
    };
    QList<Volume> volumes;
    FakeDisks()
    {
        // The query holds a pointer to this object, so it may not outlive it; the destructor takes
        // it out again.
        SetDiskSpaceQuery([this](const QString& path) {
            // The first volume added that fits wins. One at "/" answers for that path alone,
            // because as a prefix it would match every absolute path.
            for (const Volume& v : volumes)
                if (v.prefix == QLatin1String("/") ? path == v.prefix : path.startsWith(v.prefix)) return v.info;
            // A path outside all prefixes gets an empty answer, which the tests use as a volume
            // that cannot be read.
            return DiskSpaceInfo{};
        });
    }
    ~FakeDisks() { SetDiskSpaceQuery({}); }
    // available: the bytes the user may write; the volume keeps as many again for root only.
    void add(const QString& prefix, const QString& volume, qint64 available, qint64 cluster = 4096)
    {
        // Total, free and available differ on purpose, at 4, 2 and 1 times the given number, so a
        // calculation that takes the wrong one gives a visibly wrong result.
        DiskSpaceInfo d;
        d.valid = true;
        d.volume = volume;
        d.bytesTotal = available * 4;
        d.bytesFree = available * 2;
        d.bytesAvailable = available;
        d.clusterSize = cluster;
        volumes.append({prefix, d});
    }
};
}  // namespace

TEST(FileFindEx, PatternsDotsAndErrors)
{
    const QString r = TestEnv::root();
    writeFile(r + "/d/a.jpg", "1");
    writeFile(r + "/d/B.JPG", "22");
    writeFile(r + "/d/noext", "");
    writeFile(r + "/d/$SV$1.jpg", "");
    writeFile(r + "/d/$SV$S_1.jpg", "");
    QDir().mkpath(r + "/d/sub");
    QDir().mkpath(r + "/empty");
    CFileFindEx ff;
    // "*.*" also matches names without a dot. The dot entries come first, and the rest is ordered
    // without regard to case, which puts "B.JPG" after "a.jpg".
    EXPECT_EQ(walk(ff, r + "/d/*.*"), (QStringList{".", "..", "$SV$1.jpg", "$SV$S_1.jpg", "a.jpg", "B.JPG", "noext", "sub"}));
    EXPECT_EQ(walk(ff, r + "/d/*.jpg"), (QStringList{"$SV$1.jpg", "$SV$S_1.jpg", "a.jpg", "B.JPG"}));
    EXPECT_EQ(walk(ff, r + "/d/*.jpg", CFileFindEx::Case::Sensitive), (QStringList{"$SV$1.jpg", "$SV$S_1.jpg", "a.jpg"}));
    EXPECT_EQ(walk(ff, r + "/d/$SV$S_*.*"), QStringList{"$SV$S_1.jpg"});
    EXPECT_EQ(walk(ff, r + "/d/no*.*"), QStringList{"noext"});  // a trailing ".*" needs no dot
    EXPECT_EQ(walk(ff, r + "/d/a.jpg"), QStringList{"a.jpg"});
    // An empty folder still answers a "*.*" search (its dot entries), so a copy of it runs.
    EXPECT_EQ(walk(ff, r + "/empty/*.*"), (QStringList{".", ".."}));
    EXPECT_TRUE(walk(ff, r + "/empty/*.jpg").isEmpty());
    // The two errors tell apart a folder that exists without a match and, below, a folder that
    // does not exist.
    EXPECT_EQ(ff.GetLastError(), CFileFindEx::FileNotFound);
    EXPECT_FALSE(ff.FindFile(r + "/missing/*.*"));
    EXPECT_EQ(ff.GetLastError(), CFileFindEx::PathNotFound);
    // Patterns ignore case by default, but a name without a wildcard must match exactly, so
    // "A.jpg" does not find "a.jpg".
    EXPECT_FALSE(ff.FindFile(r + "/d/A.jpg"));  // a plain name is exact
    EXPECT_EQ(ff.GetLastError(), CFileFindEx::FileNotFound);

    ASSERT_TRUE(ff.FindFile(r + "/d/b.jpg*"));
    // FindFile only prepares the search; the details below belong to the entry this call steps
    // onto.
    ff.FindNextFile();
    // "B.JPG" was written with the two bytes "22".
    EXPECT_EQ(ff.GetLength(), 2);
    EXPECT_EQ(ff.GetFileTitle(), QStringLiteral("B"));
    EXPECT_FALSE(ff.IsDirectory());
}

TEST(FileFindEx, FilePathHasExactlyOneSeparator)
{
    const QString r = TestEnv::root();
    const QString folder = r + QString::fromUtf8("/フォルダ表");
    writeFile(folder + "/x.jpg", "x");
    CFileFindEx ff;
    // A pattern, a plain name and a doubled separator must all lead to the same file path.
    for (const QString& pattern : {folder + "/*.jpg", folder + "/x.jpg", folder + "//x.jpg"}) {
        ASSERT_TRUE(ff.FindFile(pattern)) << qPrintable(pattern);
        ff.FindNextFile();
        EXPECT_EQ(ff.GetFilePath(), folder + "/x.jpg");
    }
    ASSERT_TRUE(ff.FindFile(QStringLiteral("/*.*")));
    while (ff.FindNextFile() || !ff.GetFileName().isEmpty()) {
        if (!ff.IsDots()) {
            // The root already ends in its separator, so joining folder and name without care
            // would give "//name". One entry that is not a dot entry is enough to show it.
            EXPECT_EQ(ff.GetFilePath(), "/" + ff.GetFileName());
            break;
        }
    }
}

TEST(FileOperation, CopyTree)
{
    const QString r = TestEnv::root();
    writeFile(r + "/src/a.jpg", "A");
    writeFile(r + "/src/sub/deep/b.jpg", "B");
    writeFile(r + "/src/db1.ZAZOREDOZI", "D1");
    writeFile(r + "/src/db2.ZAZOREDOZI", "D2");
    QDir().mkpath(r + "/emptysrc");
    QDir().mkpath(r + "/existing");
    CFileOperation op;
    struct Case {
        const char* what;
        QString source, destination;
        // 1 stands for success and 0 for failure; a failed case leaves expectFile empty, so no
        // content is compared.
        int result;
        QString expectFile;  // a file that must then hold expectContent
        QByteArray expectContent;
    };
    // An existing folder as destination takes the file in under its own name, and any other
    // destination is the new name. A folder's content lands directly in the destination, so
    // "src/sub" becomes "copy/sub". For a single file the destination's parent must exist.
    const Case cases[] = {
        {"file into a folder", r + "/src/a.jpg", r + "/existing", 1, r + "/existing/a.jpg", "A"},
        {"file under a new name", r + "/src/a.jpg", r + "/existing/c.jpg", 1, r + "/existing/c.jpg", "A"},
        {"file where the folder is missing", r + "/src/a.jpg", r + "/nofolder/c.jpg", 0, {}, {}},
        {"folder tree", r + "/src", r + "/copy", 1, r + "/copy/sub/deep/b.jpg", "B"},
        {"pattern", r + "/src/*.ZAZOREDOZI", r + "/existing", 1, r + "/existing/db2.ZAZOREDOZI", "D2"},
        {"pattern without match", r + "/src/*.mdb", r + "/existing", 0, {}, {}},
        {"missing source", r + "/src/none.jpg", r + "/existing", 0, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(op.CopyTree(CFilePath(c.source), CFilePath(c.destination)), c.result) << c.what;
        if (!c.expectFile.isEmpty()) {
            EXPECT_EQ(readFile(c.expectFile), c.expectContent) << c.what;
        }
    }
    // The failed file copy must not have created the folder on the way.
    EXPECT_FALSE(exists(r + "/nofolder"));
    EXPECT_EQ(readFile(r + "/copy/a.jpg"), QByteArray("A"));
    EXPECT_EQ(readFile(r + "/src/a.jpg"), QByteArray("A"));

    // A link back into the tree is not copied into itself again; other links are followed.
    writeFile(r + "/looped/sub/a.jpg", "L");
    writeFile(r + "/elsewhere/e.jpg", "E");
    ASSERT_TRUE(QFile::link(r + "/looped", r + "/looped/sub/back"));
    ASSERT_TRUE(QFile::link(r + "/elsewhere", r + "/looped/sub/other"));
    // Following "back" would lead into "looped" again and again, so this also shows that the copy
    // comes to an end.
    EXPECT_EQ(op.CopyTree(CFilePath(r + "/looped"), CFilePath(r + "/loopcopy")), 1);
    EXPECT_EQ(readFile(r + "/loopcopy/sub/a.jpg"), QByteArray("L"));
    EXPECT_EQ(readFile(r + "/loopcopy/sub/other/e.jpg"), QByteArray("E"));
    EXPECT_FALSE(exists(r + "/loopcopy/sub/back"));

    // An empty folder gives an empty copy.
    EXPECT_EQ(op.CopyTree(CFilePath(r + "/emptysrc"), CFilePath(r + "/emptycopy/two")), 1);
    // For a folder, missing parents are created too, unlike for the single file above.
    EXPECT_TRUE(QFileInfo(r + "/emptycopy/two").isDir());

    // An existing target is replaced; a read-only one stops the copy and keeps its content.
    writeFile(r + "/src/a.jpg", "A2");
    EXPECT_EQ(op.CopyTree(CFilePath(r + "/src/a.jpg"), CFilePath(r + "/existing")), 1);
    EXPECT_EQ(readFile(r + "/existing/a.jpg"), QByteArray("A2"));
    setReadOnly(r + "/existing/a.jpg", true);
    writeFile(r + "/src/a.jpg", "A3");
    // Only the target is read-only, so the failure comes from the refusal to replace it.
    EXPECT_EQ(op.CopyTree(CFilePath(r + "/src/a.jpg"), CFilePath(r + "/existing")), 0);
    EXPECT_EQ(readFile(r + "/existing/a.jpg"), QByteArray("A2"));
}

// A tree from outside (an imported album) takes in no file or folder elsewhere through a link:
// links leading out of the source tree are left out, links inside it are copied as before.
TEST(FileOperation, CopyTreeLeavesOutLinksLeadingOutOfTheSource)
{
    const QString r = TestEnv::root();
    writeFile(r + "/secret/id_key", "KEY");
    writeFile(r + "/bigtree/deep/huge.bin", "HUGE");
    writeFile(r + "/album/a.jpg", "A");
    writeFile(r + "/album/sub/b.jpg", "B");
    ASSERT_TRUE(QFile::link(r + "/secret/id_key", r + "/album/key.jpg"));
    ASSERT_TRUE(QFile::link(r + "/bigtree", r + "/album/sub/linked"));
    ASSERT_TRUE(QFile::link(r + "/album/a.jpg", r + "/album/sub/same.jpg"));
    ASSERT_TRUE(QFile::link(r + "/album/gone.jpg", r + "/album/dangling.jpg"));
    // The target's text begins with the album's own path but resolves to "/secret", so a
    // comparison of path beginnings would let it through.
    ASSERT_TRUE(QFile::link(r + "/album/sub/../../secret", r + "/album/up"));
    // Skip must be asked for: the plain CFileOperation in the test above follows the link to
    // "elsewhere" and copies what is there.
    ASSERT_EQ(CFileOperation(CFileOperation::OutsideLinks::Skip).CopyTree(CFilePath(r + "/album"), CFilePath(r + "/imported")), 1);
    struct Case {
        const char* path;
        QByteArray content;  // empty: must not be there
    } const cases[] = {
        {"/imported/a.jpg", "A"},          {"/imported/sub/b.jpg", "B"}, {"/imported/sub/same.jpg", "A"},
        {"/imported/key.jpg", {}},         {"/imported/sub/linked", {}}, {"/imported/dangling.jpg", {}},
        {"/imported/up", {}},
    };
    for (const Case& c : cases) {
        // QFileInfo::exists follows a link and says no for a dangling one, so isSymLink is asked
        // as well to make sure that no link was created either.
        if (c.content.isEmpty()) EXPECT_FALSE(QFileInfo::exists(r + c.path) || QFileInfo(r + c.path).isSymLink()) << c.path;
        else EXPECT_EQ(readFile(r + c.path), c.content) << c.path;
    }
}

// A copy keeps the source's modification time: the photo editor tells an unchanged photo by it.
TEST(FileOperation, CopyKeepsTheModificationTime)
{
    const QString r = TestEnv::root();
    // The little content matters: if a copy set the time while these bytes were still buffered,
    // the write at closing would stamp the file with the present again.
    writeFile(r + "/old.jpg", "small enough to stay in the write buffer");
    // An hour back is far enough that a copy stamped with the present cannot pass by chance.
    const QDateTime then = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile f(r + "/old.jpg");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Setting the time needs an open file, and the block closes it before the copy starts.
        ASSERT_TRUE(f.setFileTime(then, QFileDevice::FileModificationTime));
    }
    QDir().mkpath(r + "/to");
    ASSERT_EQ(CFileOperation().CopyTree(CFilePath(r + "/old.jpg"), CFilePath(r + "/to")), 1);
    EXPECT_EQ(QFileInfo(r + "/to/old.jpg").lastModified().toSecsSinceEpoch(), then.toSecsSinceEpoch());
}

TEST(FileOperation, DeleteAndMoveTree)
{
    const QString r = TestEnv::root();
    CFileOperation op;
    // A missing path, an empty one and the root are all refused with 0.
    EXPECT_EQ(op.DeleteTree(CFilePath(r + "/missing")), 0);
    EXPECT_EQ(op.DeleteTree(CFilePath(QString())), 0);
    EXPECT_EQ(op.DeleteTree(CFilePath(QStringLiteral("/"))), 0);

    writeFile(r + "/t/a.jpg", "A");
    writeFile(r + "/t/sub/ro.jpg", "R");
    setReadOnly(r + "/t/sub/ro.jpg", true);
    // One read-only file deep in the tree makes the whole deletion fail, and that file and its
    // folder stay. Clearing the attributes below is what lets the second attempt succeed.
    EXPECT_EQ(op.DeleteTree(CFilePath(r + "/t")), 0);
    EXPECT_TRUE(exists(r + "/t/sub/ro.jpg"));
    EXPECT_TRUE(QFileInfo(r + "/t/sub").isDir());
    EXPECT_EQ(SetAttributesTree(CFilePath(r + "/t"), FILE_ATTRIBUTE_NORMAL), 1);
    EXPECT_EQ(op.DeleteTree(CFilePath(r + "/t")), 1);
    EXPECT_FALSE(exists(r + "/t"));

    // A link inside the tree goes; what it points to stays.
    writeFile(r + "/outside/keep.jpg", "K");
    writeFile(r + "/t2/a.jpg", "A");
    ASSERT_TRUE(QFile::link(r + "/outside", r + "/t2/link"));
    ASSERT_TRUE(QFile::link(r + "/outside", r + "/link2"));
    EXPECT_EQ(op.DeleteTree(CFilePath(r + "/t2")), 1);
    // With a separator at the end the system would normally look through the link at the folder
    // behind it. The link itself must go, and "outside" must keep its file.
    EXPECT_EQ(op.DeleteTree(CFilePath(r + "/link2/")), 1);
    EXPECT_FALSE(exists(r + "/t2"));
    EXPECT_FALSE(exists(r + "/link2"));
    EXPECT_EQ(readFile(r + "/outside/keep.jpg"), QByteArray("K"));

    // A pattern deletes the matches and keeps the folder.
    writeFile(r + "/p/x.tmp", "");
    writeFile(r + "/p/y.tmp", "");
    writeFile(r + "/p/z.jpg", "");
    EXPECT_EQ(op.DeleteTree(CFilePath(r + "/p/*.tmp")), 1);
    EXPECT_EQ(QDir(r + "/p").entryList(QDir::Files), QStringList{"z.jpg"});

    writeFile(r + "/m/sub/a.jpg", "A");
    // "/moved" does not exist yet, so it becomes the new name of the tree.
    EXPECT_EQ(op.MoveTree(CFilePath(r + "/m"), CFilePath(r + "/moved")), 1);
    EXPECT_FALSE(exists(r + "/m"));
    EXPECT_EQ(readFile(r + "/moved/sub/a.jpg"), QByteArray("A"));
    // The source is already gone after the first move, which gives 0.
    EXPECT_EQ(op.MoveTree(CFilePath(r + "/m"), CFilePath(r + "/moved2")), 0);
}

TEST(FileUtils, RenameInSameFolder)
{
    const QString r = TestEnv::root();
    writeFile(r + "/a/x.jpg", "X");
    writeFile(r + "/a/taken.jpg", "T");
    QDir().mkpath(r + "/b");
    // Another folder as target is refused although a plain rename could do it, and the source must
    // stay in place.
    EXPECT_EQ(RenameInSameFolder(r + "/a/x.jpg", r + "/b/x.jpg"), 0);
    EXPECT_TRUE(exists(r + "/a/x.jpg"));
    EXPECT_FALSE(exists(r + "/b/x.jpg"));
    EXPECT_EQ(RenameInSameFolder(r + "/a/x.jpg", r + "/a/taken.jpg"), 0);  // never replaces
    EXPECT_EQ(readFile(r + "/a/taken.jpg"), QByteArray("T"));
    // "/a/../a" is the same folder written differently, so the folders must be compared resolved,
    // not as text.
    EXPECT_EQ(RenameInSameFolder(r + "/a/x.jpg", r + "/a/../a/y.jpg"), 1);
    EXPECT_EQ(readFile(r + "/a/y.jpg"), QByteArray("X"));
    EXPECT_EQ(RenameInSameFolder(r + "/a/missing.jpg", r + "/a/z.jpg"), 0);
    // Folders rename too, and not over an existing one (even an empty one).
    QDir().mkpath(r + "/f1");
    QDir().mkpath(r + "/f2");
    // The system's rename would quietly replace an empty folder, so the target has to be checked
    // beforehand.
    EXPECT_EQ(RenameInSameFolder(r + "/f1", r + "/f2"), 0);
    EXPECT_EQ(RenameInSameFolder(r + "/f1", r + "/f3"), 1);
}

namespace {
// Counts the openings of one folder as the kernel reports them (read after each listing: the
// kernel folds an event into the same one still unread).
class FolderOpenings {
public:
    // Without IN_NONBLOCK the last read in take() would wait for an event instead of ending the
    // loop.
    explicit FolderOpenings(const QString& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~FolderOpenings() { ::close(m_fd); }
    // Reads the queue empty, so each call counts only what came since the one before. Events
    // differ in length: a fixed head plus len bytes of name, which is why the inner loop steps by
    // both.
    int take()
    {
        int n = 0;
        // The bytes are read in place as inotify_event, so the buffer needs that type's alignment.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + got; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                if (reinterpret_cast<inotify_event*>(p)->len == 0) ++n;  // the folder itself, not a file in it
        return n;
    }

private:
    int m_fd;
};

// The folder's modification time an hour back, as for a folder nothing changed in lately.
void ageFolder(const QString& folder)
{
    // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time.
    timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
}

// The listing functions are not relied on for an order, so results with several names are sorted
// before they are compared.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}
const auto isDatabase = [](const QString& n) { return n.endsWith(QLatin1String(".mdb")); };
const auto anyName = [](const QString&) { return true; };
}  // namespace

TEST(FileUtils, FolderListingReadOncePerScopeWhileTheFolderStaysAsItWas)
{
    const QString r = TestEnv::root() + "/work";
    for (const char* name : {"a.mdb", "b.mdb", "p1.JPG", "p2.JPG", ".hidden.mdb"}) writeFile(r + "/" + name, "x");
    // A folder with a database-like name tells FolderFileNames, which leaves it out, from
    // FolderEntryNames, which lists it.
    QDir().mkpath(r + "/sub.mdb");
    ageFolder(r);
    // Watching starts once the folder is filled and aged, so only the listings below are counted.
    FolderOpenings openings(r);
    {
        // As long as this object lives, a listing may be reused; the calls need not be given it.
        const FolderListingReading reading;
        // Each caller's own choice from one reading, the folder's entries judged as before.
        EXPECT_EQ(sorted(FolderFileNames(r, isDatabase)), QStringList({"a.mdb", "b.mdb"}));
        EXPECT_EQ(openings.take(), 1);
        // A separator at the end still means the same folder, and the third argument adds hidden
        // files.
        EXPECT_EQ(sorted(FolderFileNames(r + "/", isDatabase, true)), QStringList({".hidden.mdb", "a.mdb", "b.mdb"}));
        EXPECT_EQ(sorted(FolderEntryNames(r, isDatabase)), QStringList({".hidden.mdb", "a.mdb", "b.mdb", "sub.mdb"}));
        // Three calls with different choices have cost one opening: what is kept is the reading,
        // not the filtered result.
        EXPECT_EQ(openings.take(), 0);
        // A change by anyone is seen at once, however soon after the reading it came.
        writeFile(r + "/c.mdb", "x");
        EXPECT_EQ(sorted(FolderFileNames(r, isDatabase)), QStringList({"a.mdb", "b.mdb", "c.mdb"}));
        QFile::remove(r + "/a.mdb");
        EXPECT_EQ(sorted(FolderFileNames(r, isDatabase)), QStringList({"b.mdb", "c.mdb"}));
        // A name turned into a folder under the same listing is judged again.
        QFile::remove(r + "/b.mdb");
        QDir().mkpath(r + "/b.mdb");
        // "b.mdb" is still among the names but is a folder now. Whether a name is a file must
        // therefore be asked at each call and not remembered with the listing.
        EXPECT_EQ(sorted(FolderFileNames(r, isDatabase)), QStringList({"c.mdb"}));
    }
    // Out of a reading, every call reads the folder.
    ageFolder(r);
    // Drops the openings counted so far. The folder was aged again just before, so a fresh change
    // cannot be the reason for the readings that follow.
    openings.take();
    FolderFileNames(r, anyName);
    EXPECT_EQ(openings.take(), 1);
    FolderFileNames(r, anyName);
    EXPECT_EQ(openings.take(), 1);
}

TEST(FileUtils, FolderListingOfAFolderReplacedOrJustChangedIsReadAgain)
{
    const QString r = TestEnv::root();
    writeFile(r + "/work/a.mdb", "x");
    writeFile(r + "/other/b.mdb", "x");
    ageFolder(r + "/work");
    ageFolder(r + "/other");
    // Lives to the end of the test, so the second half runs under a reading as well.
    const FolderListingReading reading;
    EXPECT_EQ(FolderFileNames(r + "/work", isDatabase), QStringList({"a.mdb"}));
    // Another folder put at its name, its times set back to the very same ones.
    struct stat st {};
    // Kept so that the replacement below can be given exactly the same times.
    ASSERT_EQ(::stat(QFile::encodeName(r + "/work").constData(), &st), 0);
    ASSERT_TRUE(QDir().rename(r + "/work", r + "/gone"));
    ASSERT_TRUE(QDir().rename(r + "/other", r + "/work"));
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(r + "/work").constData(), times, 0), 0);
    // Path and times now equal those of the first reading. Recognising a folder by these alone
    // would bring back "a.mdb", so its identity must count too.
    EXPECT_EQ(FolderFileNames(r + "/work", isDatabase), QStringList({"b.mdb"}));
    // A folder changed a moment ago is not kept: a change in the same tick of the clock would not
    // show in its times.
    const QString fresh = r + "/fresh";
    writeFile(fresh + "/a.mdb", "x");
    FolderOpenings openings(fresh);
    FolderFileNames(fresh, anyName);
    // Left without ageFolder on purpose: the folder is so new that both calls must open it,
    // although a reading is alive.
    EXPECT_EQ(openings.take(), 1);
    FolderFileNames(fresh, anyName);
    EXPECT_EQ(openings.take(), 1);
}

TEST(FileUtils, AttributesAndFolders)
{
    const QString r = TestEnv::root();
    writeFile(r + "/t/a.jpg", "A");
    writeFile(r + "/t/s/b.jpg", "B");
    // The attribute reaches files in subfolders too, as the nested file shows.
    EXPECT_EQ(SetAttributesTree(CFilePath(r + "/t"), FILE_ATTRIBUTE_READONLY), 1);
    EXPECT_TRUE(GetFileAttributesOf(r + "/t/s/b.jpg") & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(GetFileAttributesOf(r + "/t/a.jpg") & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(SetAttributesTree(CFilePath(r + "/t"), FILE_ATTRIBUTE_NORMAL), 1);
    EXPECT_EQ(GetFileAttributesOf(r + "/t/s/b.jpg"), quint32(FILE_ATTRIBUTE_NORMAL));
    // A folder reports just the directory attribute, not the normal one beside it.
    EXPECT_EQ(GetFileAttributesOf(r + "/t/s"), quint32(FILE_ATTRIBUTE_DIRECTORY));
    // A missing tree counts as success here, whereas DeleteTree answers 0 for one.
    EXPECT_EQ(SetAttributesTree(CFilePath(r + "/missing"), FILE_ATTRIBUTE_NORMAL), 1);

    writeFile(r + "/have/keep.txt", "K");
    // A folder that already exists is a success, and its content is left alone.
    EXPECT_EQ(CreateFolderPath(CFilePath(r + "/have")), 1);
    EXPECT_EQ(readFile(r + "/have/keep.txt"), QByteArray("K"));
    EXPECT_EQ(CreateFolderPath(CFilePath(r + "/x/y/z")), 1);
    EXPECT_TRUE(QFileInfo(r + "/x/y/z").isDir());
    // "keep.txt" is a file, so no folder can be made below it.
    EXPECT_EQ(CreateFolderPath(CFilePath(r + "/have/keep.txt/sub")), 0);
}

TEST(FileUtils, AllocatedSizeRoundsToClusters)
{
    const QString r = TestEnv::root();
    writeFile(r + "/one", "x");
    writeFile(r + "/full", QByteArray(4096, 'x'));
    writeFile(r + "/more", QByteArray(4097, 'x'));
    writeFile(r + "/empty", "");
    writeFile(r + "/tree/a", "x");
    writeFile(r + "/tree/s/b", QByteArray(5000, 'x'));
    QDir().mkpath(r + "/tree/s/emptysub");
    FakeDisks disks;
    // A fixed cluster size makes the expected sizes independent of the volume the tests run on.
    disks.add(r, "vol", 1 << 30, 4096);
    struct Case {
        const char* name;
        qint64 size;
    };
    // Each file is rounded up on its own: 4097 bytes take two clusters, 8192, and an empty file
    // takes none. The tree holds 1 and 5000 bytes, so 4096 + 8192; its folders, the empty one
    // included, add nothing.
    for (const Case& c : {Case{"/one", 4096}, Case{"/full", 4096}, Case{"/more", 8192}, Case{"/empty", 0},
                          Case{"/tree", 4096 + 8192}, Case{"/tree/", 4096 + 8192}, Case{"/missing", 0}})
        EXPECT_EQ(GetAllocatedSize(CFilePath(r + c.name)), c.size) << c.name;

    // Without a readable cluster size the lengths count as they are.
    disks.volumes.clear();
    // The volume list has just been emptied, so there is nothing to round with and 4097 stays
    // 4097.
    EXPECT_EQ(GetAllocatedSize(CFilePath(r + "/more")), 4097);
}

TEST(FileUtils, AllocatedSizeOnTheRealVolume)
{
    const QString r = TestEnv::root();
    writeFile(r + "/one", "x");
    // No FakeDisks lives here, so this is the real query, and the one-byte file must take exactly
    // one of the clusters it reports.
    const qint64 cluster = QueryDiskSpace(r).clusterSize;
    ASSERT_GT(cluster, 0);
    EXPECT_EQ(GetAllocatedSize(CFilePath(r + "/one")), cluster);
}

TEST(FileUtils, UsableFreeSpace)
{
    // The message text compared below is looked up among these strings, so they must be registered
    // first.
    RegisterMainProgramStrings();
    const QString r = TestEnv::root();
    QDir().mkpath(r + "/sys");
    QDir().mkpath(r + "/other");
    QDir().mkpath(r + "/shared");
    FakeDisks disks;
    // "/sys" shares the volume name "system" with the system folder, so the reserve is held back
    // there. It has exactly the reserve available, which leaves 0.
    disks.add(SystemFolder(), "system", kFreeSpaceReserve);
    disks.add(r + "/sys", "system", kFreeSpaceReserve);
    disks.add(r + "/other", "other", 1000000);
    // The reserve comes off here because the shared folder lies on this volume: reserve + 500,
    // less the reserve and 100 needed, leaves 400.
    disks.add(r + "/shared", "server", kFreeSpaceReserve + 500);
    SetSharedFolderLookup([r] { return r + "/shared/book"; });

    struct Case {
        const char* what;
        QString path;
        qint64 needed;
        bool show;
        qint64 result;
        bool messageShown;
    };
    // The message depends on nothing being left: of 1000000 bytes, a need of 999999 leaves 1 and
    // is silent, while a need of 1000000 leaves 0 and is reported.
    const Case cases[] = {
        {"system volume at the reserve", r + "/sys/album", 0, true, 0, true},
        {"same without the message", r + "/sys/album", 0, false, 0, false},
        {"another volume keeps all", r + "/other/album", 0, true, 1000000, false},
        {"needed bytes count", r + "/other/album", 1000000, true, 0, true},
        {"needed bytes count, some left", r + "/other/album", 999999, true, 1, false},
        {"the shared folder's volume keeps the reserve", r + "/shared/album", 100, true, 400, false},
        {"an unreadable volume is not plenty", "/nowhere/album", 0, true, 0, true},
    };
    for (const Case& c : cases) {
        MessageBoxScript::clearShown();
        EXPECT_EQ(GetUsableFreeSpace(CFilePath(c.path), c.needed, c.show), c.result) << c.what;
        // An ASSERT, because the lines below take the first message and must not run on an empty
        // list.
        ASSERT_EQ(MessageBoxScript::shown().size(), c.messageShown ? 1 : 0) << c.what;
        if (c.messageShown) {
            // The folder named, with the room left and needed where the volume could be read.
            const QString text = MessageBoxScript::shown().first().text;
            EXPECT_TRUE(text.startsWith(QString::fromUtf8("ドライブの空き容量が不足しています。（") + QDir::toNativeSeparators(c.path) + u'：'))
                << c.what << ": " << text.toStdString();
            // The need is named even where the caller asked for 0 bytes; it is missing only for
            // the volume that could not be read.
            EXPECT_EQ(text.contains(QString::fromUtf8("、必要 ")), c.path != QLatin1String("/nowhere/album")) << c.what << ": " << text.toStdString();
            EXPECT_EQ(MessageBoxScript::shown().first().buttons(), unsigned(MB_OK));
        }
    }
    // The hook belongs to the whole process and would otherwise still answer in later tests.
    SetSharedFolderLookup({});
}

// A full disk's line after a failed write: the room left as the volume has it, and a need that is
// above it (the megabyte the file system and the journal take counts where the room left covers
// the step's own bytes); no line where the room left is plenty.
TEST(FileUtils, DiskFullNoteNamesMoreNeededThanLeft)
{
    RegisterMainProgramStrings();
    const QString r = TestEnv::root();
    QDir().mkpath(r + "/disk");
    const qint64 mb = 1048576;
    // With 1572864 bytes left and 1048576 needed, the step itself would fit, so the line names
    // 1048576 + 1048576 = 2097152. With 4096 left and 2097152 needed, the need is already above
    // the room and stays as given. At 3 megabytes left both fit, and there is no line.
    const struct {
        const char* what;
        qint64 left, needed;
        QString note;  // after the folder; empty: no line
    } cases[] = {
        {"nothing said of the need", 4096, 0, QStringLiteral("空き 4096 バイト）")},
        {"less left than the step's bytes", 4096, 2 * mb, QStringLiteral("空き 4096 バイト、必要 2097152 バイト）")},
        {"the step's bytes left, not the megabyte beside", mb + mb / 2, mb, QStringLiteral("空き 1572864 バイト、必要 2097152 バイト）")},
        {"exactly the step's bytes left", mb, mb, QStringLiteral("空き 1048576 バイト、必要 2097152 バイト）")},
        {"room enough", 3 * mb, mb, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case: in a shared object the first volume added for this folder would
        // answer for all of them.
        FakeDisks disks;
        disks.add(r + "/disk", "disk", c.left);
        const QString note = DiskFullNote(r + "/disk", c.needed);
        if (c.note.isEmpty()) {
            EXPECT_TRUE(note.isEmpty()) << note.toStdString();
            continue;
        }
        // The note must match whole, so the folder is filled in here as it was passed.
        EXPECT_EQ(note, QStringLiteral("ドライブの空き容量が不足しています。（%1：").arg(r + "/disk") + c.note);
    }
}

TEST(FileUtils, DriveUsedSpace)
{
    const QString r = TestEnv::root();
    EXPECT_EQ(GetDriveUsedSpace(QString()), 0);
    EXPECT_EQ(GetDriveUsedSpace(r + "/missing"), 0);
    // Real volumes must be asked before FakeDisks takes over the query below.
    EXPECT_GT(GetDriveUsedSpace(r), 0);
    FakeDisks disks;
    disks.add(r, "vol", 1000);  // total 4000, available 1000
    // Used means the total less what the user may write, 4000 - 1000. Taking the free bytes, which
    // include root's share, would give 2000.
    EXPECT_EQ(GetDriveUsedSpace(r), 3000);
}

TEST(FileUtils, WriteAccess)
{
    const QString r = TestEnv::root();
    writeFile(r + "/w/file.jpg", "x");
    writeFile(r + "/w/ro.jpg", "x");
    setReadOnly(r + "/w/ro.jpg", true);
    QDir().mkpath(r + "/locked");
    setReadOnly(r + "/locked", true);
    struct Case {
        QString path;
        // 1 means writable and 2 not writable; -1 is for a path that cannot be judged: relative,
        // empty or with a name too long.
        int result;
    };
    const Case cases[] = {
        {"relative/x", -1},
        {QString(), -1},
        {r + "/" + QString(300, QLatin1Char('n')), -1},
        {r + "/w", 1},
        {r + "/w/", 1},
        {r + "/w/file.jpg", 1},
        {r + "/w/ro.jpg", 2},
        {r + "/w/missing/below/x.jpg", 1},  // the nearest existing parent is probed
        {r + "/locked", 2},                 // the folder is marked read-only
    };
    for (const Case& c : cases) EXPECT_EQ(CheckWriteAccess(CFilePath(c.path)), c.result) << qPrintable(c.path);
    // No "pachk" file is left behind.
    EXPECT_EQ(QDir(r + "/w").entryList(QDir::Files), (QStringList{"file.jpg", "ro.jpg"}));
    // This folder exists only where the proc file system is mounted, so the check is left out
    // elsewhere.
    if (QFileInfo(QStringLiteral("/proc/self")).isDir()) {
        EXPECT_EQ(CheckWriteAccess(CFilePath(QStringLiteral("/proc/self"))), 2);  // cannot hold files
    }
    // The probe answers with numbers of its own, apart from those of CheckWriteAccess: 3 for the
    // writable folder and 4 for the missing one.
    EXPECT_EQ(TestWriteProbe(CFilePath(r + "/w")), 3);
    EXPECT_EQ(TestWriteProbe(CFilePath(r + "/missing")), 4);
    // Made writable again so that a later removal of the folder is not held up.
    setReadOnly(r + "/locked", false);
}

TEST(FileUtils, CanOpenExclusively)
{
    const QString r = TestEnv::root();
    writeFile(r + "/album/album.pck", "");
    EXPECT_TRUE(CanOpenExclusively(CFilePath(r + "/album/album.pck")));
    // A lock of flock belongs to the opening, not to the process, so a second descriptor in this
    // same test can stand in for another program.
    const int fd = ::open(QFile::encodeName(r + "/album/album.pck").constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // A shared lock is enough to rule out an exclusive one. Closing the descriptor releases it,
    // and the last check succeeds again.
    ASSERT_EQ(::flock(fd, LOCK_SH | LOCK_NB), 0);  // another open album holds it
    EXPECT_FALSE(CanOpenExclusively(CFilePath(r + "/album/album.pck")));
    ::close(fd);
    EXPECT_TRUE(CanOpenExclusively(CFilePath(r + "/album/album.pck")));

    QString written;
    SetAlbumInfoFilesWriter([&written](const CFilePath& folder) { written = folder.text(); });
    // The folder "new" does not exist, so the writer is asked to supply the album files and is
    // handed the folder, not the file. This one merely notes the name.
    EXPECT_TRUE(CanOpenExclusively(CFilePath(r + "/new/album.pck")));
    EXPECT_EQ(written, r + "/new");
    // The writer refers to the local variable above and must not be called after the test has
    // ended.
    SetAlbumInfoFilesWriter({});
}

TEST(FileUtil, FileQueries)
{
    const QString r = TestEnv::root();
    writeFile(r + "/PHOTO.XML", "12345");
    QFile f(r + "/PHOTO.XML");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7), QTimeZone::utc()), QFileDevice::FileModificationTime));
    f.close();
    CFileUtil u;
    EXPECT_TRUE(u.FileExists(r + "/PHOTO.XML"));
    // A folder counts as existing too.
    EXPECT_TRUE(u.FileExists(r));
    EXPECT_FALSE(u.FileExists(r + "/none"));
    EXPECT_FALSE(u.FileExists(QString()));
    qint64 size = -1;
    EXPECT_EQ(u.GetFileSize(r + "/PHOTO.XML", &size), 1);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(u.GetFileSize(r + "/none", &size), 0);
    // Without a place for the result the call answers 0 even though the file exists.
    EXPECT_EQ(u.GetFileSize(r + "/PHOTO.XML", nullptr), 0);
    QString text;
    EXPECT_EQ(u.GetFileTimeText(r + "/PHOTO.XML", &text), 1);
    // The day is not padded to two digits while the month and the hour are, and two blanks stand
    // before the time.
    EXPECT_EQ(text, QStringLiteral("2024/03/5  09:08:07"));
    EXPECT_EQ(u.GetFileTimeText(QString(), &text), 0);
    EXPECT_EQ(u.GetFileTimeText(r + "/none", &text), 0);
}

TEST(FileUtil, CopyAndDeleteFiles)
{
    const QString r = TestEnv::root();
    writeFile(r + "/set/a.xml", "A");
    writeFile(r + "/set/b.dtd", "B");
    writeFile(r + "/set/PIC/p.jpg", "P");
    CFileUtil u;
    EXPECT_EQ(u.CopyFiles(QString(), r + "/x", 0), 0);
    // The last argument decides about subfolders: with 0 "PIC" is left out, with 1 it is copied
    // along. The missing destination folder is created.
    EXPECT_EQ(u.CopyFiles(r + "/set/*.*", r + "/filesonly", 0), 1);
    EXPECT_EQ(QDir(r + "/filesonly").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"a.xml", "b.dtd"}));
    EXPECT_EQ(u.CopyFiles(r + "/set/*.*", r + "/all", 1), 1);
    EXPECT_EQ(readFile(r + "/all/PIC/p.jpg"), QByteArray("P"));
    // "/work" does not exist yet. Its last part is taken as the file's new name and the folder
    // above it is created, which CopyTree does not do for a single file.
    EXPECT_EQ(u.CopyFiles(r + "/set/a.xml", r + "/work/PHOTO_TMP.XML", 0), 1);
    EXPECT_EQ(readFile(r + "/work/PHOTO_TMP.XML"), QByteArray("A"));
    // The step before has created "/work", so the same kind of call now puts the file into it
    // under its own name.
    EXPECT_EQ(u.CopyFiles(r + "/set/b.dtd", r + "/work", 0), 1);
    EXPECT_EQ(readFile(r + "/work/b.dtd"), QByteArray("B"));
    EXPECT_EQ(u.CopyFiles(r + "/set/*.none", r + "/work", 0), 0);
    EXPECT_EQ(u.CopyFiles(r + "/set/none.xml", r + "/work", 0), 0);

    setReadOnly(r + "/work/b.dtd", true);
    // DeleteTree stops at such a file, so the two cannot simply be swapped for each other.
    EXPECT_EQ(u.DeleteFiles(r + "/work/b.dtd"), 1);  // read-only files go too
    EXPECT_FALSE(exists(r + "/work/b.dtd"));
    EXPECT_EQ(u.DeleteFiles(r + "/work/b.dtd"), 0);
    EXPECT_EQ(u.DeleteFiles(QString()), 0);
    EXPECT_EQ(u.DeleteFiles(r + "/all/"), 1);
    EXPECT_FALSE(exists(r + "/all"));
    // Only the matches go; "b.dtd" and the folder stay.
    EXPECT_EQ(u.DeleteFiles(r + "/filesonly/*.xml"), 1);
    EXPECT_EQ(QDir(r + "/filesonly").entryList(QDir::Files), QStringList{"b.dtd"});
}

TEST(FileUtil, FindFilesByNameMatchesExactNamesAtAnyDepth)
{
    const QString r = TestEnv::root();
    writeFile(r + "/xml/1.jpg", "");
    writeFile(r + "/xml/11.jpg", "");
    writeFile(r + "/xml/a/1.JPG", "");
    writeFile(r + "/xml/a/b/1.jpg", "");
    CFileUtil u;
    QStringList list;
    // The whole name is compared, case included: "11.jpg" and "1.JPG" are left out. The list is
    // sorted afterwards so that the order of the search does not matter.
    EXPECT_EQ(u.FindFilesByName(QStringLiteral("1.jpg"), r + "/xml", &list), 1);
    list.sort();
    EXPECT_EQ(list, (QStringList{r + "/xml/1.jpg", r + "/xml/a/b/1.jpg"}));
    list.clear();
    // An empty name matches everything, so all four files at the three depths are listed.
    EXPECT_EQ(u.ListFiles(QString(), r + "/xml", &list), 1);
    EXPECT_EQ(list.size(), 4);
    // A missing folder, an empty folder name and a missing list each give 0.
    EXPECT_EQ(u.FindFilesByName(QString(), r + "/missing", &list), 0);
    EXPECT_EQ(u.FindFilesByName(QString(), QString(), &list), 0);
    EXPECT_EQ(u.FindFilesByName(QString(), r, nullptr), 0);
}
