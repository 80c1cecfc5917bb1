#pragma once
// Compaction and copies of database files. All throw DbError; none leaves a half-written file
// under the target name.
#include <QString>
#include <QStringList>

namespace db {

// Writes a compacted copy of src to dst ("VACUUM INTO"). dst must not exist (3204). src is locked
// exclusively while it is read (3045 when another has it open and writes); a damaged src gives
// 3049/3343 and no dst. dst is flushed to disk before this returns.
void compactDatabase(const QString& src, const QString& dst);

// Compacts a file in place and never loses it: the compacted copy is made as path + ".NEW" and
// checked; the original is then moved aside to path + ".ORG", the copy takes its name, and only
// then is ".ORG" deleted. On any failure the original is back under its name and neither
// ".NEW" nor ".ORG" remains. An interrupted earlier run is repaired first (recoverCompaction).
// 3024 when the file does not exist; 3045 while this process has it open (an open connection
// would go on writing to the replaced file).
void compactDatabaseFile(const QString& path);

// Repairs what an interrupted compactDatabaseFile left. ".ORG" beside ".NEW", or ".ORG" with no
// file under the name, is the original: it takes the name back (replacing a file made there since
// the stop). ".ORG" beside the file alone is a finished run's leftover and goes, as does ".NEW".
// True when the file was restored from ".ORG". Whoever makes or opens a compacted file runs it
// first (the album's database creators and pool); plain opening does not, since other writers
// use the same names for protocols of their own (layout conversion, tree templates).
bool recoverCompaction(const QString& path);

// A consistent copy of a database file at dst, replacing dst atomically (the backup is written
// beside dst and renamed). A hot journal of src is rolled back first, as any opening does.
void copyDatabaseFile(const QString& src, const QString& dst);

// Consistent copies of several database files taken together, each as copyDatabaseFile takes
// one: add() writes the copy beside its target; finish() puts every copy written on disk in one
// go, then each takes its name and each folder is flushed once. A copy never stands under its
// name before it is whole on disk; one whose flush or rename fails leaves the older copy as it
// was. Copies written and not finished are removed when the set goes.
class DatabaseCopies {
public:
    DatabaseCopies() = default;
    DatabaseCopies(const DatabaseCopies&) = delete;
    DatabaseCopies& operator=(const DatabaseCopies&) = delete;
    ~DatabaseCopies();
    // Throws as copyDatabaseFile; nothing is left beside dst then.
    void add(const QString& src, const QString& dst);
    // The targets that took their copies, in the order added.
    QStringList finish();

private:
    QStringList m_targets;
};

namespace testing {
// Test seam: makes compactDatabaseFile fail at a step, as a failed disk operation would. Its kill
// points (killpoint.h) are "compaction-after-copy:", "compaction-after-move-aside:" and
// "compaction-after-rename:" followed by the file name.
enum class CompactionFault { None, AfterCompactedCopy, AfterMoveAside };
void setCompactionFault(CompactionFault fault);
}  // namespace testing

}  // namespace db
