#pragma once
// Compaction and copies of database files. All throw DbError; none leaves a half-written file
// under the target name.
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace db {

// Writes a compacted copy of src to dst ("VACUUM INTO"). dst must not exist (3204). src is locked
// exclusively while it is read (3045 when another has it open and writes); a damaged src gives
// 3049/3343 and no dst. dst is flushed to disk before this returns.
void compactDatabase(const QString& src, const QString& dst);

// Compacts a file in place and never loses it: the compacted copy is made as path + ".NEW" and
// checked; the original is then moved aside to path + ".ORG", the copy takes its name, and only
// then is ".ORG" deleted. On any failure the original is back under its name and neither
// ".NEW" nor ".ORG" remains. The compacted file keeps the original's mode and group. Each step
// is first recorded in path + ".compacting" (the size and digest of the original and of the
// copy), so that what a kill left is told from a file of a like name that is not the run's. An
// interrupted earlier run is repaired first (recoverCompaction).
// 3024 when the file does not exist; 3045 while this process has it open (an open connection
// would go on writing to the replaced file).
// OnlyWhereItGains: a file with no free page and nothing beyond its last page has nothing to give
// back; its pages stay as they are (no copy, no record), and it only takes the fresh identity a
// compaction gives (after a journal a stopped run left was judged and played, as any opening
// does), on disk before this returns. True when the file was compacted, false when it only took
// its identity.
enum class Compaction { Always, OnlyWhereItGains };
bool compactDatabaseFile(const QString& path, Compaction when = Compaction::Always);

// Repairs what an interrupted compactDatabaseFile left, judged by its record: the original
// recorded, found as ".ORG" while the name holds no file or not the recorded copy, takes the
// name back (what stands there since is kept aside); after the copy took the name, ".ORG" goes;
// a ".NEW" the run wrote goes once the name holds the file. Whatever stands under those names
// and is not what the record names (a user's file, another program's, a run's without record)
// is never deleted nor moved over the file: it is kept aside as name + ".stray" (numbered when
// taken) and noted for takeSetAsideSideFiles. True when the file was restored from ".ORG".
// Whoever makes or opens a compacted file runs it first (the album's database creators and
// pool); plain opening does not.
bool recoverCompaction(const QString& path);

// The size and a digest of the bytes of a regular file (no link followed, no pipe waited on),
// as "size digest"; empty when there is none to read. Two files alike here hold the same bytes.
QByteArray fileContentState(const QString& path);

// Gives the file at path the mode and group of the file it replaces (as found at replaced);
// what the system refuses (a group the user is not in) is left as it is.
void keepModeAndGroup(const QString& path, const QString& replaced);

// A consistent copy of a database file at dst, replacing dst atomically (the backup is written
// beside dst and renamed). A hot journal of src is rolled back first, as any opening does.
void copyDatabaseFile(const QString& src, const QString& dst);

// Consistent copies of several database files taken together, each as copyDatabaseFile takes
// one: add() writes the copy beside its target; finish() puts every copy written on disk in one
// go, then each takes its name and each folder is flushed once. A copy never stands under its
// name before it is whole on disk; one whose flush or rename fails leaves the older copy as it
// was. Copies written and not finished are removed when the set goes. finish() may run on any
// thread, the set then moved there.
class DatabaseCopies {
public:
    DatabaseCopies() = default;
    DatabaseCopies(const DatabaseCopies&) = delete;
    DatabaseCopies& operator=(const DatabaseCopies&) = delete;
    DatabaseCopies(DatabaseCopies&& other) noexcept : m_targets(std::exchange(other.m_targets, {})) {}
    ~DatabaseCopies();
    // Throws as copyDatabaseFile; nothing is left beside dst then.
    void add(const QString& src, const QString& dst);
    // The targets that took their copies, in the order added.
    QStringList finish();

private:
    // A copy's target, with its folder as add() found it: the copy takes its name there even
    // where the folder's path leads elsewhere by the time finish() runs.
    struct Target {
        QString path;
        QByteArray name;
        int folder = -1;
        QString source;
    };
    // The copy's staged file and its journal removed from its folder; drop() also lets the folder go.
    static void removeStaged(const Target& t);
    void drop(Target& t);
    std::vector<Target> m_targets;
};

namespace testing {
// Test seam: makes compactDatabaseFile fail at a step, as a failed disk operation would. Its kill
// points (killpoint.h) are "compaction-after-copy:", "compaction-after-move-aside:" and
// "compaction-after-rename:" followed by the file name.
enum class CompactionFault { None, AfterCompactedCopy, AfterMoveAside };
void setCompactionFault(CompactionFault fault);
// Test seam: called before each copy's flush of DatabaseCopies::finish, on the thread that
// flushes (a slow disk, as another program's load makes it).
void setBeforeCopyFlush(std::function<void()> hook);
void beforeCopyFlush();
}  // namespace testing

}  // namespace db
