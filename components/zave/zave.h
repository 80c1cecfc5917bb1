#pragma once
// ZaVE: the launcher and server library. Both programs reach the book they were started for
// through these calls: the launcher entry and its named values, the book's database size and
// shared folder, the book's registered data entries, and the user-common database
// "GorvikUserCommonDB" (file table 31, folder table 32) with its cross-user lock.
//
// Backend: a local server folder (ZaVEServerRoot(), zaveserver.h) holding one SQLite database
// and the books' folders. Several processes may use the same server folder at once; each call
// is a short SQLite transaction (busy timeout), so calls of different processes never see half
// of another's change.
//
// Conventions for every call:
// - One thread (the user-interface thread); the connection is per process.
// - Results: ZAVE_OK (0) is success, any other value is one of the codes below. Exceptions:
//   ZaVEGetRegData answers 1 when it read the value and 0 when it did not; ZaVEEnd and
//   ZaVECloseSharedFolder answer nothing.
// - Texts that the calling programs pass in fixed, blank- or NUL-padded buffers (launch path,
//   file-name record) may come padded: trailing blanks and NULs are ignored.
// - Nothing is written when a call fails.
//
// The main program imports these calls by ordinal, the layout program by name. The ordinals:
//
//   ordinal  function                     what it does
//   1        ZaVESetMenuRegPath           select the launcher entry (launch path); connect
//   2        ZaVESetRegData               write a launcher value of the entry
//   3        ZaVEGetRegData               read a launcher value of the entry
//   10       ZaVEOpen                     open the user-common database (start a change set)
//   11       ZaVEClose                    close it, committing (1) or rolling back (0)
//   14       ZaVETblOpen                  open table 31 or 32
//   15       ZaVETblClose                 close a table
//   27       ZaVETableLock                take (1) or release (2) the cross-user lock
//   30       ZaVEGetFirstEntry            first registered data entry of a book
//   31       ZaVEGetNextEntry             the entry after the one in the record
//   40       ZaVEFileUpLoad               store a local file under a name
//   41       ZaVEFileDownLoad             copy a stored file to a local path
//   50       ZaVEEnd                      end the connection
//   74       ZaVEGetBookDbSize            size of a book's database in MB
//   80       ZaVEOpenSharedFolder         the book's shared folder
//   81       ZaVECloseSharedFolder        close the shared folder
//   82       ZaVEOpenEntryFolder          the folder of a data entry, ready for reading
//   83       ZaVEReleaseEntryFolder       release a data entry's folder
//   (name)   ZaVEFolderUpLoad             store a local folder's files in a table
//   (name)   ZaVEFolderDownLoad           copy a table's files into a local folder
//   (name)   ZaVEFolderList               a table's stored files with their sizes and times
//   (name)   ZaVEDeleteTblData            remove every row of a table
//   (name)   ZaVECommit                   commit the changes made since ZaVEOpen
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QString>
#include <cstddef>
#include <cstdint>

enum ZaVEOrdinal : int {
    ZAVE_ORD_SET_MENU_REG_PATH = 1,
    ZAVE_ORD_SET_REG_DATA = 2,
    ZAVE_ORD_GET_REG_DATA = 3,
    ZAVE_ORD_OPEN = 10,
    ZAVE_ORD_CLOSE = 11,
    ZAVE_ORD_TBL_OPEN = 14,
    ZAVE_ORD_TBL_CLOSE = 15,
    ZAVE_ORD_TABLE_LOCK = 27,
    ZAVE_ORD_GET_FIRST_ENTRY = 30,
    ZAVE_ORD_GET_NEXT_ENTRY = 31,
    ZAVE_ORD_FILE_UPLOAD = 40,
    ZAVE_ORD_FILE_DOWNLOAD = 41,
    ZAVE_ORD_END = 50,
    ZAVE_ORD_GET_BOOK_DB_SIZE = 74,
    ZAVE_ORD_OPEN_SHARED_FOLDER = 80,
    ZAVE_ORD_CLOSE_SHARED_FOLDER = 81,
    ZAVE_ORD_OPEN_ENTRY_FOLDER = 82,
    ZAVE_ORD_RELEASE_ENTRY_FOLDER = 83,
};

enum ZaVEResult : int {
    ZAVE_OK = 0,
    ZAVE_NO_SERVER = 1,          // the server folder or its database is missing
    ZAVE_SERVER_DAMAGED = 2,     // the server database cannot be read (not ours, damaged)
    ZAVE_UNKNOWN_ENTRY = 3,      // no launcher entry selected, or the launch path is not one
    ZAVE_UNKNOWN_DATABASE = 4,   // a database name other than "GorvikUserCommonDB" or a book not known
    ZAVE_NOT_OPEN = 5,           // the database or the table was not opened
    ZAVE_BAD_ARGUMENT = 6,       // unknown table number, lock mode, or a bad file name
    ZAVE_LOCAL_FILE_ERROR = 7,   // the local file or folder is missing or cannot be written
    ZAVE_STORAGE_ERROR = 8,      // the server could not store or read (disk, SQLite)
    ZAVE_LOCKED = 9,             // the lock is held by another process
    ZAVE_NOT_LOCK_HOLDER = 10,   // release asked by a process that does not hold the lock
    ZAVE_NO_MORE_ENTRIES = 11,   // enumeration ended
    ZAVE_FOLDER_MISSING = 12,    // the book's shared folder or an entry's folder is missing
    ZAVE_ALREADY_HELD = 123,     // lock mode 1: the caller already held it (it still holds it)
    ZAVE_NOT_ON_SERVER = 148,    // download: no stored file of that name (the local file is untouched)
};

// The user-common database and its tables.
inline constexpr const char* kZaVEUserCommonDb = "GorvikUserCommonDB";
enum : int { ZAVE_TABLE_FILES = 31, ZAVE_TABLE_FOLDER = 32 };
enum : int { ZAVE_LOCK_TAKE = 1, ZAVE_LOCK_RELEASE = 2 };
enum : int { ZAVE_CLOSE_ROLLBACK = 0, ZAVE_CLOSE_COMMIT = 1 };
// Longest file name a file-name record holds, in code page 932 bytes.
enum : int { ZAVE_FILE_NAME_MAX_BYTES = 64 };

// The entry record of ordinals 30 and 31 (2068 bytes). Texts are code page 932, NUL-terminated.
// The caller zeroes it and sets programFile before the first call; ZaVEGetNextEntry continues
// after the entry whose number the record holds.
struct ZaVEEntryRecord {
    qint32 number = 0;        // offset 0: the entry number, key of ordinals 82 and 83
    char programFile[513]{};  // offset 4: the program whose entries are asked for ("Vidavu.exe")
    char name[513]{};         // offset 517: the entry's name
    char kind[513]{};         // offset 1030: "Quistal.pxm" for an XML data set, else saved work data
    char reserved[525]{};

    QString programFileText() const;
    QString nameText() const;
    QString kindText() const;
    void setProgramFile(const QString& text);  // cut to 512 bytes
};
static_assert(sizeof(ZaVEEntryRecord) == 2068);
static_assert(offsetof(ZaVEEntryRecord, programFile) == 4 && offsetof(ZaVEEntryRecord, name) == 517
              && offsetof(ZaVEEntryRecord, kind) == 1030);

// 1: connects to the server folder and selects the launcher entry of launchPath. An empty path,
// a path that is no launcher entry, a missing server folder or a damaged server database fail;
// afterwards no entry is selected (values then go to the per-user place of ZaVEGetRegData).
// When the server folder could not be reached, the entry is looked up by the first call that
// reaches it later (a share mounted late); until then the entry's values are not read or written
// (ZaVEGetRegData answers 0) and ZaVEOpen says why the folder cannot be reached.
int ZaVESetMenuRegPath(const QString& launchPath);
// Why the last reach for the server database failed, in the user's words, when its cause is
// known to be other than a missing or damaged server: a kill of another user's write left the
// database's journal, which this user may not read (named, with what opens it again). Empty when
// the reach succeeded or the cause is not known.
QString ZaVEServerFault();
// 2: stores value under name for the selected entry (also written under the launch path's
// registry key, so that registry readers of the launch path see it). Without a selected entry
// the value goes to a per-user place in the settings store (HKEY_CURRENT_USER\Software\Duvudivi\
// ZaVE\NoEntry), which the layout program uses when it was started without a launch path.
int ZaVESetRegData(const QString& name, const QString& value);
// 3: reads the value of name for the selected entry (or the per-user place without one) into
// value, cut to 512 code page 932 bytes. 1 = read; 0 = absent or failed (value empty).
int ZaVEGetRegData(const QString& name, QString& value);

// 10, 11: the user-common database. Changes (uploads, deletions) made while it is open count
// only after ZaVECommit or ZaVEClose with ZAVE_CLOSE_COMMIT; ZaVEClose with
// ZAVE_CLOSE_ROLLBACK drops those not yet committed. Closing also closes its tables.
int ZaVEOpen(const QString& db);
int ZaVEClose(const QString& db, int commit);
int ZaVECommit(const QString& db);
// 14, 15: table 31 (files by name) or 32 (a folder's files by relative path).
int ZaVETblOpen(const QString& db, int table);
int ZaVETblClose(const QString& db, int table);
// 27: mode 1 takes the lock of table (and fileName, when given) for this process: ZAVE_OK, or
// ZAVE_ALREADY_HELD when this process held it, ZAVE_LOCKED when another process holds it. A lock
// whose holder process is gone on this host, or whose holder elsewhere stopped renewing it (a
// lease of kZaVELockLeaseSecs by the server folder's clock, renewed from the event loop while
// held), is taken over. A commit into a table whose lock this process took is refused
// (ZAVE_LOCKED) once another took it over. Mode 2 releases it: ZAVE_OK when
// released or not locked at all, ZAVE_NOT_LOCK_HOLDER (nothing changed) when another holds it.
// The lock does not belong to the change set: it lasts past ZaVEClose, commit or roll back,
// until released.
int ZaVETableLock(const QString& db, int table, int mode, const QString& fileName = QString());
// Who holds the lock of table (and fileName): ZAVE_OK with `owner` filled (pid 0: nobody holds
// it). onThisHost: the holder is a process of this computer.
struct ZaVELockOwner {
    QString user, host;
    qint64 pid = 0;
    bool onThisHost = false;
};
int ZaVEGetLockOwner(const QString& db, int table, ZaVELockOwner& owner, const QString& fileName = QString());
// Renews the leases of the locks this process holds (done from the event loop every two minutes
// while one is held): ZAVE_OK, or why not.
int ZaVERenewLocks();
// Every call that stores or copies a file reads and writes regular files only: a link at a local
// name is never followed (ZAVE_LOCAL_FILE_ERROR; its target's bytes never reach the server), and a
// link, folder or other non-file at a name to be written stays as it is (ZAVE_LOCAL_FILE_ERROR).
// 40: stores the local file under fileName in the table (pending until commit).
int ZaVEFileUpLoad(const QString& db, int table, const QString& fileName, const QString& localPath);
// 41: copies the stored file (as this change set sees it) to localPath, replacing it whole;
// ZAVE_NOT_ON_SERVER when there is none, ZAVE_SERVER_DAMAGED when the stored copy is gone or is no
// file, ZAVE_STORAGE_ERROR when it cannot be read (this time), ZAVE_LOCAL_FILE_ERROR when
// localPath cannot be written. stamp (when
// given) gets the stamp of the stored version that was copied (see ZaVEFileStamp).
int ZaVEFileDownLoad(const QString& db, int table, const QString& fileName, const QString& localPath, QString* stamp = nullptr);
// Which stored version of fileName the change set sees: a text that changes with every upload
// committed under the name (by any process) and never comes back. ZAVE_OK with stamp filled;
// ZAVE_NOT_ON_SERVER (stamp empty) when nothing is stored under the name.
int ZaVEFileStamp(const QString& db, int table, const QString& fileName, QString& stamp);
// Stores every regular file under localFolder (subfolders included, links left out) by its relative path; pending
// until commit. Files stored earlier under other names stay. A file whose name holds a control
// character is left out (ZAVE_BAD_ARGUMENT; the others are stored).
int ZaVEFolderUpLoad(const QString& db, int table, const QString& localFolder);
// Stores only the named files of localFolder (relative paths) and removes the stored files named
// in `removed`; the table's other files stay as they are. Pending until commit; a name no row can
// hold is left out (ZAVE_BAD_ARGUMENT; the others go); a file that cannot be staged stages none.
int ZaVEFolderUpLoadChanges(const QString& db, int table, const QString& localFolder, const QStringList& changed,
                            const QStringList& removed);
// Copies every stored file of the table into localFolder (made when missing); other local files
// stay.
int ZaVEFolderDownLoad(const QString& db, int table, const QString& localFolder);
// The stored files of the table as this change set sees them: relative path, size and time.
// A stored file keeps the time of the local file it was stored from, so a local copy of the same
// size and time need not be copied again.
struct ZaVEStoredFile {
    QString name;
    qint64 size = 0;
    QDateTime modified;
};
int ZaVEFolderList(const QString& db, int table, QList<ZaVEStoredFile>& files);
// Removes every row of the table (pending until commit).
int ZaVEDeleteTblData(const QString& db, int table);

// 30, 31: the data entries of the book whose database name is bookDbName, for the program in
// record.programFile, in the order of their numbers. ZAVE_NO_MORE_ENTRIES ends.
int ZaVEGetFirstEntry(const QString& bookDbName, ZaVEEntryRecord& record);
int ZaVEGetNextEntry(const QString& bookDbName, ZaVEEntryRecord& record);
// 82, 83: an entry's folder. mode is 1 (for reading); an empty bookDbName means the selected
// entry's book.
int ZaVEOpenEntryFolder(int mode, const QString& bookDbName, qint32 entryNumber, QString& folder);
int ZaVEReleaseEntryFolder(int mode, const QString& bookDbName, qint32 entryNumber);

// Whether the server folder (ZaVEServerRoot()) and its database can be reached now: ZAVE_OK,
// ZAVE_NO_SERVER (no folder or no database) or ZAVE_SERVER_DAMAGED. Connects when it was not (an
// entry selected on the same folder stays selected). For saying why a call on the server failed.
int ZaVEServerState();
// ZaVEServerState in the user's words, naming the server folder; empty when it can be reached.
QString ZaVEServerStateText();

// 50: ends the connection; an open user-common database is rolled back. Locks stay.
void ZaVEEnd();
// 74: the size in MB of the book database bookDbName.
int ZaVEGetBookDbSize(const QString& bookDbName, qint32& sizeMb);
// 80, 81: the selected entry's book's shared folder (it must exist; nothing is made).
int ZaVEOpenSharedFolder(QString& folder);
void ZaVECloseSharedFolder();
