#pragma once
// The local server folder behind ZaVE: one SQLite database (kZaVEServerDbName) with the books,
// their launcher entries and values, their data entries, the user-common database's rows and its
// locks; beside it the books' folders:
//
//   <root>/ZaVEServer.sqlite
//   <root>/books/book<id>/shared/       the book's shared folder (ordinal 80)
//   <root>/books/book<id>/common/       contents of the user-common files (one file per stored
//                                       version, named by a random id; rows point at them)
//   <root>/books/book<id>/entries/<n>/  the folders of the book's data entries
//
// Launch paths have the form of the launcher's registry path of the menu entry:
//   HKEY_CURRENT_USER\Software\Duvudivi\Menu\<book>\<entry>
// and match without regard to case and trailing separators.
//
// One object per connection, used from one thread. Every change is one SQLite transaction with
// a busy timeout, so several processes can share the folder. Nothing here shows a message.
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

struct sqlite3;

inline constexpr const char* kZaVEServerDbName = "ZaVEServer.sqlite";

// The server folder: RZ_SERVER_ROOT when set, else the setting "ServerFolder" under
// HKEY_CURRENT_USER\Software\Duvudivi\ZaVE, else "Duvudivi/server" under the user's data folder.
QString ZaVEServerRoot();

struct ZaVEBook {
    qint64 id = 0;
    QString name;
    QString dbName;   // the launcher value "BookDBName"
    qint32 sizeMb = 0;
    QString folder;   // relative to the server root: books/book<id>
};

struct ZaVELauncherEntry {
    qint64 id = 0;
    qint64 bookId = 0;
    QString launchPath;
};

struct ZaVEDataEntry {
    qint32 number = 0;
    QString programFile;  // the program whose data it is ("Vidavu.exe")
    QString name;
    QString kind;         // "Quistal.pxm" for an XML data set
    QString folder;       // relative to the server root
};

struct ZaVECommonFile {
    QString name;  // table 31: file name; table 32: relative path with "/"
    QString blob;  // file name of the contents in the book's common folder
};

struct ZaVELockHolder {
    QString user;
    QString host;
    qint64 pid = 0;
    QDateTime taken;  // when the lock was taken (UTC); invalid when not known
    // The same process: user, host and process id (the time is not compared).
    bool operator==(const ZaVELockHolder& o) const { return user == o.user && host == o.host && pid == o.pid; }
    static ZaVELockHolder thisProcess();
    // True when the holder is a process of this host that no longer runs: its id is free, or is
    // now a process that started after the lock was taken (the id came round again).
    bool isGoneOnThisHost() const;
    // The holder's last renewal by the server folder's clock; invalid when it never renewed.
    QDateTime renewed;
};

// This computer's name as the locks and the staged copies name it.
QString ZaVEThisHost();
// Why the server database file cannot be opened when a kill of maker's write left its journal,
// which this user may not read: in the user's words, naming the maker, what opens it and that
// nothing is lost.
QString ZaVEJournalNotToBeReadText(const QString& file, const QString& maker);
// The server folder's own time now: the time a file written there just now gets, so that no
// computer's clock decides what is old. nullopt when nothing can be written there.
std::optional<QDateTime> ZaVEServerNow(const QString& folder);
// How long a lock lasts past its holder's last renewal before another may take it over.
inline constexpr int kZaVELockLeaseSecs = 600;

namespace zave::testing {
// Test seam: this process as a process of another computer or user. Nothing is set in normal runs.
void setIdentity(const QString& user, const QString& host);
}  // namespace zave::testing

// One change of the user-common database, applied at commit in order.
struct ZaVECommonChange {
    enum Kind { Put, ClearTable, Remove } kind = Put;
    int table = 0;
    QString name;
    QString blob;
};

class ZaVEServer {
public:
    // JournalNotToBeRead: a kill of another user's write left the database's journal, which this
    // user may not read; lastError() then says so in the user's words.
    enum class OpenResult { Ok, Missing, Damaged, JournalNotToBeRead };
    enum class LockResult { Taken, AlreadyHeld, TakenOver, HeldByOther, Released, NotLocked, NotHolder, Failed };

    ZaVEServer() = default;
    ~ZaVEServer();
    ZaVEServer(const ZaVEServer&) = delete;
    ZaVEServer& operator=(const ZaVEServer&) = delete;

    // Opens the server database of root; makes nothing. Missing: no folder or no database;
    // Damaged: the file is not a server database of ours (or is damaged).
    OpenResult open(const QString& root);
    // Makes root and an empty server database when they are missing, then opens it (for the
    // developers' tool). Damaged when an existing file is not a server database.
    OpenResult create(const QString& root);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString root() const { return m_root; }
    QString lastError() const { return m_error; }
    QString absolute(const QString& relative) const;

    static QString normalizeLaunchPath(const QString& path);
    static QString launchPathFor(const QString& bookName, const QString& entryName);

    std::optional<ZaVEBook> bookById(qint64 id);
    std::optional<ZaVEBook> bookByName(const QString& name);
    std::optional<ZaVEBook> bookByDbName(const QString& dbName);
    // A new book with its folders (shared, common, entries); nullopt when the name is taken or on
    // failure (nothing is left behind in the database).
    std::optional<ZaVEBook> addBook(const QString& name, qint32 sizeMb);

    std::optional<ZaVELauncherEntry> entryByLaunchPath(const QString& launchPath);
    QList<ZaVELauncherEntry> entriesOfBook(qint64 bookId);
    std::optional<ZaVELauncherEntry> addLauncherEntry(qint64 bookId, const QString& launchPath);
    std::optional<QString> value(qint64 entryId, const QString& name);
    bool setValue(qint64 entryId, const QString& name, const QString& value);
    QList<std::pair<QString, QString>> values(qint64 entryId);

    // Data entries; addDataEntry gives the next free number when entry.number is 0 and makes the
    // folder books/book<id>/entries/<n> when entry.folder is empty.
    std::optional<ZaVEDataEntry> addDataEntry(qint64 bookId, ZaVEDataEntry entry);
    // The first entry of programFile with a number above afterNumber.
    std::optional<ZaVEDataEntry> nextDataEntry(qint64 bookId, const QString& programFile, qint32 afterNumber);
    std::optional<ZaVEDataEntry> dataEntry(qint64 bookId, qint32 number);

    // The user-common database of a book.
    QString commonFolder(const ZaVEBook& book) const;
    QList<ZaVECommonFile> commonFiles(qint64 bookId, int table);
    std::optional<QString> commonFileBlob(qint64 bookId, int table, const QString& name);
    // The contents files the book's rows point at; nullopt when they cannot be read.
    std::optional<QSet<QString>> referencedBlobs(qint64 bookId);
    // Applies the changes in one transaction; on success obsoleteBlobs gets the contents files no
    // row points at any more. Refused (nothing changed) when a put's contents file is not in the
    // book's common folder, or when a lock of `held` (table, name) is no longer `me`'s.
    bool applyCommonChanges(qint64 bookId, const QList<ZaVECommonChange>& changes, QStringList* obsoleteBlobs,
                            const QList<std::pair<int, QString>>& held = {}, const ZaVELockHolder& me = {});
    // Removes those of the contents files that no row points at, under the write lock, so that no
    // commit naming one of them can come between the look and the removal.
    bool removeUnreferenced(qint64 bookId, const QString& folder, const QStringList& blobs);

    LockResult takeLock(qint64 bookId, int table, const QString& name, const ZaVELockHolder& me);
    LockResult releaseLock(qint64 bookId, int table, const QString& name, const ZaVELockHolder& me);
    std::optional<ZaVELockHolder> lockHolder(qint64 bookId, int table, const QString& name);
    // Renews the leases of every lock `me` holds to `at` (the server folder's time).
    bool renewLocks(const ZaVELockHolder& me, const QDateTime& at);
    // Removes the locks of processes of this computer that no longer run (a holder's next start).
    int clearGoneLocks();

private:
    OpenResult openFile(const QString& root, bool create);
    // Whether a lock row's holder is shown gone: a process of this computer that ended, or a
    // holder whose lease ran out by the server folder's clock.
    bool holderGone(const ZaVELockHolder& holder);
    bool exec(const char* sql);
    bool begin();
    bool commit();
    void rollback();
    std::optional<ZaVEBook> bookWhere(const char* where, const QString& text, qint64 id);
    std::optional<ZaVEDataEntry> dataEntryQuery(const char* sql, qint64 bookId, const QString& programFile, qint32 number);

    sqlite3* m_db = nullptr;
    bool m_leased = true;  // the locks carry their lease (renewed)
    QString m_root;
    QString m_error;
};
