#pragma once
// CDaoDatabasePool: opens each database file of the open work once, keeps all of them in one
// transaction of a private workspace from the first opening until the user saves (CommitAll) or
// discards (RollbackAll), and keeps safety copies beside each file.
//
// All-or-nothing: a save makes the changes of every pooled file permanent at once, and a crash
// or kill before the save leaves every file as it was at the last save (the workspace is one
// SQLite connection with the files attached and rollback journals). Destroying the pool rolls
// back what was not saved and closes everything.
//
// Files beside each pooled database: the folder "Backup" with "OP_" + file name (the file as the
// pool first opened it) and "SV_" + file name (the file after the last save; neither copy is
// taken over an older one from a file this process has just made, which holds nothing yet and
// may stand where a lost file was); during a
// compaction, file name + ".ORG" and + ".NEW", both gone again when it ends. A compaction never
// loses the file: the original stays until the compacted copy has taken its place, and comes back
// on any failure.
//
// Paths are compared canonically (symbolic links, "." and ".." resolved), so two spellings of one
// file give one entry and one open database.
//
// Errors: GetDatabase gives null when the file cannot be opened (missing, damaged, not a
// database, locked, more than the engine's 10 files); CommitAll and RollbackAll give 1 when the
// engine fails (full disk, lock): the files stay as at the last save and the unsaved changes stay
// in the open transaction, so the save can be tried again. LastError() tells why. No exception
// leaves the pool, and it shows no message.
//
// The pool owns the workspace and every database it hands out; callers borrow them (attach them
// to a CDaoTable) and never close them. User-interface thread only.
//
// A borrowed database stays a valid object for the process's life: CloseAll (and the
// destruction) closes the databases but keeps the objects, so that a holder that missed the
// close (a pane, a store, a dialog) finds its database closed instead of freed: CDaoTable then
// takes the file from the pool again (StaleDatabaseHolds), and any other use is refused with
// 3420 naming the file (db::staleUseCount), never a crash.
#include "daorecordsetex.h"
#include "daoresult.h"

#include <QString>
#include <atomic>
#include <functional>
#include <QStringList>
#include <memory>
#include <vector>

class CPhotoSaveAsideStore;

class CDaoDatabasePool {
public:
    CDaoDatabasePool();
    // Rolls back an open transaction and closes every database.
    virtual ~CDaoDatabasePool();
    CDaoDatabasePool(const CDaoDatabasePool&) = delete;
    CDaoDatabasePool& operator=(const CDaoDatabasePool&) = delete;

    // 0; 11 the workspace exists already; 12 the engine refused it.
    int OpenWorkspace();
    bool IsWorkspaceOpen() const;
    bool IsInTransaction() const { return m_inTransaction == 1; }

    // The pool's database of the file, opened (after an "OP_" copy and a compaction) on first
    // request; null for an empty path, without a workspace, or when the engine refuses the file.
    // The first database opened begins the transaction.
    CDaoDatabase* GetDatabase(const QString& path);

    // Makes everything since the last save permanent in every file at once, takes the "SV_"
    // copies of the files the transaction wrote and begins the next transaction. 0; 1 no transaction or workspace, or the engine
    // failed (the files stay as at the last save).
    int CommitAll();
    // A save of an album: CommitAll and the photo file store settled with it, so that a kill at
    // any point leaves rows and files of the same save. The save's number (above the store's and
    // every number the pooled files of the store's album folder hold) goes into those of them
    // that the save changes, inside the transaction, the store marks it pending, the commit runs, and the store is
    // renewed under that number. 0 saved; 1 the commit failed (nothing saved: the store still
    // holds the last save, so discarding puts the album folder back); 3 saved, but the store
    // could not be renewed (an opening later finds the save committed and keeps its files).
    int CommitAndSettle(CPhotoSaveAsideStore& store);
    // Starts the photo file store of an album folder before its databases are pooled: the save
    // number the folder's "*.mdb" files hold decides whether a backup left by a killed run is
    // restored or was saved. The store's result.
    static int OpenFileStore(CPhotoSaveAsideStore& store, const QString& albumFolder);
    // The same reading of the folder's databases, for the store's RepairLeftover alone: the folder
    // put back where a run left it unsaved, no new backup made. The store's result.
    static int RepairFileStore(CPhotoSaveAsideStore& store, const QString& albumFolder);
    // Discards everything since the last save (or the first opening) and begins the next
    // transaction; the databases stay open. 0; 1 as CommitAll.
    int RollbackAll();
    // Rolls back an open transaction, closes and destroys every pooled database and closes the
    // workspace; GetDatabase opens it again. 0; 1 no workspace.
    int CloseAll();
    // Compacts a file in place (used when the pool first opens it, onlyWhereItGains: a file with
    // no free page only takes a compaction's fresh identity). 0; 2 empty path; 24 not an existing
    // file; 1 the compaction failed (the file is as it was).
    int CompactDatabaseFile(const QString& path, bool onlyWhereItGains = false);

    // A pool of a run that only reads the work (a delivery): each file is opened as it stands,
    // with no safety copy, no compaction and no repair of what an earlier run left, so that a
    // program that has the work open finds its files as it opened them. Set before GetDatabase.
    void SetReadingOnly(bool on) { m_readingOnly = on; }

    int GetDatabaseCount() const { return int(m_entries.size()); }
    // Whether the pool has the file open already (compared as GetDatabase compares).
    bool HoldsDatabase(const QString& path) const;
    // Whether the pool's transaction has changes pending in the file (it then holds the file's
    // write lock itself, and nobody else can).
    bool WritesDatabase(const QString& path) const;
    // The canonical path of a database the pool holds; empty when it holds no such object. No
    // file system call: a caller that asks for the same file many times can keep the object and
    // its path and check them here.
    QString PooledKeyOf(const CDaoDatabase* database) const;
    // Why the last failing operation failed (the engine's message); empty after success.
    const QString& LastError() const { return m_lastError; }
    // The engine's error number of LastError (db::ErrDiskFull for a full disk); 0 when none.
    int LastErrorNumber() const { return m_lastErrorNumber; }
    // The files whose "SV_" copy the last commit could not take (a full disk, a write error): the
    // save stands, their copies hold an earlier save. Empty when every copy was taken. The next
    // commit takes them again, written or not.
    const QStringList& FailedSafetyCopies() const { return m_failedSafetyCopies; }
    // The pooled files that the last CommitAndSettle found gone from their place (removed, or
    // something else put there): it committed nothing then. Empty otherwise.
    const QStringList& GoneFiles() const { return m_goneFiles; }
    // The pooled files removed from their place, or with something else put there, since the
    // pool opened them.
    QStringList FilesNotAsOpened() const;
    // The side files ("-wal") that another program put beside pooled files, found by the last
    // CommitAndSettle: it committed nothing then. Empty otherwise.
    const QStringList& StraySideFiles() const { return m_straySideFiles; }
    // The files the last commit wrote that did not read whole after it, or the side file another
    // program put beside one meanwhile (CommitAndSettle answers DAO_NOT_WHOLE then): no safety
    // copy was taken of them. Empty otherwise.
    const QStringList& NotWholeAfterCommit() const { return m_notWholeAfterCommit; }

    // Calls note at the rows that the databases of the pool write after this call (on the
    // writing thread, inside the engine's statement: note touches no database) until it answers
    // true, once it took note. Armed again by a new call (after a save); an empty note and the
    // pool's CloseAll disarm. What the opening wrote before the call does not count.
    void ArmChangeNote(std::function<bool()> note);
    // The user made a change that is not yet a row (a value confirmed in a screen that writes it
    // later): the armed note is taken now, as for a row.
    void NoteChange();
    // How many changes of the user's were noted so far (the rows and NoteChange above, armed or
    // not): a change since some moment is told by the count moving on.
    quint64 ChangesNoted() const { return m_changesNoted.load(); }
    // While one lives, the rows its thread writes are no change of the user's (the view's state,
    // input histories): they take no note. Nestable.
    class UnmarkedRows {
    public:
        UnmarkedRows();
        ~UnmarkedRows();
        UnmarkedRows(const UnmarkedRows&) = delete;
        UnmarkedRows& operator=(const UnmarkedRows&) = delete;
    };
    // The rows of every table of a database, as one digest: two equal digests, the same rows.
    // Empty when the database cannot be read.
    static QByteArray ContentDigest(db::Database& database);
    // The rows of a database opened outside the pool (the album's) count for the note too, until
    // it is called again with watch false (before that database is closed).
    void WatchRowsOf(db::Database& database, bool watch = true);

    // The database held open under exactly this name (as a caller asked for it before); null
    // when none. No file system call.
    CDaoDatabase* HeldUnderName(const QString& path) const;
    // The canonical form under which paths are compared.
    static QString CanonicalPath(const QString& path);

private:
    struct Entry {
        QString path;     // as first asked for
        QString key;      // CanonicalPath(path)
        std::unique_ptr<CDaoDatabase> database;
        bool keepBackups = false;  // made by this process over older copies: they stay
        // The names callers asked for that resolved to it. Resolving a name walks every folder
        // of it on the disk, and a placing run asks for the same few files many times a photo.
        QStringList names;
        // The file it was opened on (device and inode): one removed or replaced under it since
        // takes no commit, which would reach no file anyone finds.
        quint64 device = 0, inode = 0;
    };
    int EndTransaction(bool commit, bool* ended = nullptr);
    // The regular file's device and inode; false when there is none at path.
    static bool fileIdentity(const QString& path, quint64* device, quint64* inode);  // ended: the commit or rollback itself went through
    void SetError(const std::exception& e);

    qint32 m_inTransaction = 0;
    std::unique_ptr<CDaoWorkspace> m_workspace;
    bool m_workspaceOpen = false;
    std::vector<Entry> m_entries;
    QString m_lastError;
    int m_lastErrorNumber = 0;
    QStringList m_goneFiles;
    QStringList m_straySideFiles;
    QStringList m_notWholeAfterCommit;
    QStringList m_failedSafetyCopies;
    std::function<bool()> m_changeNote;
    std::atomic<quint64> m_changesNoted{0};
    bool m_readingOnly = false;
    static void rowChanged(void* pool, int, const char*, const char*, long long);
};

// The application's one pool, for the classes of the database layer that borrow a database per
// call. The application object registers its pool when it makes it and clears it (null) before
// destroying it; the registry does not own the pool. Null when none is registered.
CDaoDatabasePool* GetApplicationDatabasePool();
void SetApplicationDatabasePool(CDaoDatabasePool* pool);
// How many times any pool closed its databases (CloseAll) since the start: whoever built
// something on the pool's databases can tell whether they were closed since.
quint64 DatabasePoolClosings();
// Tables that found the database they held closed by its pool and took the file again: each is
// a holder that outlived the close (a pane not built again, a store not told). Counted and
// logged so that tests see them; the table itself goes on with the pool's database.
int StaleDatabaseHolds();
void NoteStaleDatabaseHold(const CDaoDatabase* database);
// The application pool's database of fileName in a data folder (a "/" is added when missing);
// null without a pool or folder, when the file does not exist or when it cannot be opened.
CDaoDatabase* GetPooledFolderDatabase(const QString& folder, const QString& fileName);

// How a safety copy written is put on disk and given its name: before the call returns, or by a
// thread of its own while the caller goes on (an opening's copies: their flushes may wait long
// on a disk another program loads, and the window thread keeps its windows painted meanwhile).
enum class CopyPlacing { Now, OffWindowThread };
// Copies a database file consistently to <its folder>/<subfolder>/<prefix><file name>, replacing
// an older copy (the copy is written beside it and swapped in whole) and creating the subfolder.
// 1 copied (placed off the window thread: written, and on its way); 0 when the file is missing or
// not a database, or the copy failed. A copy of the file still on its way is waited for first.
int BackupPooledDatabaseFile(const QString& filePath, const QString& prefix, const QString& subfolder,
                             CopyPlacing placing = CopyPlacing::Now);
// The copies of several files as BackupPooledDatabaseFile takes each, written first and put on
// disk together (one flush of the folder for all). The number of copies taken.
int BackupPooledDatabaseFiles(const QStringList& filePaths, const QString& prefix, const QString& subfolder,
                              CopyPlacing placing = CopyPlacing::Now);
// Returns once every copy placed off the window thread stands under its name (or was given up).
void WaitForSafetyCopies();
