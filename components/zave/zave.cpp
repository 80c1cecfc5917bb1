#include "zave.h"

#include "cp932.h"
#include "regularfile.h"
#include "registry.h"
#include "zaveserver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSysInfo>
#include <QTimer>
#include <QUuid>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <memory>

namespace {
// Without a selected launcher entry the values live here, per user, never on a server.
const QString kNoEntryKey = QStringLiteral("Software\\Duvudivi\\ZaVE\\NoEntry");
const QString kCurrentUser = QStringLiteral("HKEY_CURRENT_USER");

// The changes of one table since the last commit, as the open change set sees them.
struct PendingTable {
    bool cleared = false;
    std::map<QString, ZaVECommonFile> puts;  // by folded name; blobs staged, not yet referenced
    std::map<QString, QString> removes;       // by folded name: the stored names to remove
};

struct Session {
    qint64 bookId = 0;
    QString commonFolder;
    QSet<int> openTables;
    std::map<int, PendingTable> pending;
};

struct Connection {
    std::unique_ptr<ZaVEServer> server;
    std::optional<ZaVELauncherEntry> entry;
    bool sharedFolderOpen = false;
    std::optional<Session> session;
    // The locks this process took (book, table, name): renewed while held, and a commit into their
    // table is refused once another took one over.
    std::set<std::tuple<qint64, int, QString>> held;
    std::unique_ptr<QTimer> renewal;
    // The server folder the entry was selected on: the same folder back after it was away for a
    // moment (a share dropped and mounted again) is connected to again with the entry kept.
    QString entryRoot;
    // A launch path selected while its server folder could not be reached (a share mounted late):
    // its entry is looked up once the folder is there. Empty once it was looked up.
    QString awaited, awaitedRoot;
    // Why the last reach for the server database failed, in the user's words, where the cause is
    // known (another user's journal this user may not read); empty otherwise.
    QString fault;
};

Connection& conn()
{
    static Connection c;
    return c;
}

QString foldName(const QString& name)
{
    return name.toCaseFolded();
}

// The text of a fixed, blank- or NUL-padded buffer.
QString unpad(const QString& text)
{
    QString t = text;
    const qsizetype nul = t.indexOf(QChar(0));
    if (nul >= 0) t.truncate(nul);
    return t.trimmed();
}

void removeBlobs(const QString& folder, const QStringList& blobs)
{
    for (const QString& b : blobs) QFile::remove(folder + QLatin1Char('/') + b);
}

void dropPending(Session& s)
{
    for (auto& [table, p] : s.pending)
        for (auto& [key, f] : p.puts) QFile::remove(s.commonFolder + QLatin1Char('/') + f.blob);
    s.pending.clear();
}

void endSession()
{
    Connection& c = conn();
    if (c.session) dropPending(*c.session);
    c.session.reset();
}

void disconnect()
{
    endSession();
    Connection& c = conn();
    c.renewal.reset();
    c.entry.reset();
    c.entryRoot.clear();
    c.awaited.clear();
    c.awaitedRoot.clear();
    c.sharedFolderOpen = false;
    c.server.reset();
    c.fault.clear();
}

// The server folder went away under the connection: the connection goes, the selected entry and
// the locks this process holds stay for when it is back.
void dropServer()
{
    endSession();
    conn().server.reset();
}

int openResultCode(ZaVEServer::OpenResult r)
{
    switch (r) {
    case ZaVEServer::OpenResult::Ok: return ZAVE_OK;
    case ZaVEServer::OpenResult::Missing: return ZAVE_NO_SERVER;
    case ZaVEServer::OpenResult::Damaged: return ZAVE_SERVER_DAMAGED;
    case ZaVEServer::OpenResult::JournalNotToBeRead: return ZAVE_SERVER_DAMAGED;
    }
    return ZAVE_SERVER_DAMAGED;
}

// Connects to the configured server folder; a connection to another folder (the setting moved)
// is ended first.
int ensureServer()
{
    Connection& c = conn();
    const QString root = QDir::cleanPath(QDir(ZaVEServerRoot()).absolutePath());
    if (c.server && c.server->isOpen() && c.server->root() == root) return ZAVE_OK;
    const bool again = c.entry && c.entryRoot == root;
    const bool awaited = !c.entry && !c.awaited.isEmpty() && c.awaitedRoot == root;
    if (again || awaited) dropServer();
    else disconnect();
    auto server = std::make_unique<ZaVEServer>();
    const ZaVEServer::OpenResult opened = server->open(root);
    const int r = openResultCode(opened);
    c.fault = opened == ZaVEServer::OpenResult::JournalNotToBeRead ? server->lastError() : QString();
    if (r == ZAVE_OK) {
        c.server = std::move(server);
        // The entry is looked up again: a server database put in the folder's place may not have it.
        if (again) c.entry = c.server->entryByLaunchPath(c.entry->launchPath);
        if (awaited) {
            c.entry = c.server->entryByLaunchPath(c.awaited);
            if (c.entry) {
                c.entryRoot = root;
                c.server->clearGoneLocks();
            }
            c.awaited.clear();
            c.awaitedRoot.clear();
        }
        if (!c.entry) c.entryRoot.clear();
    }
    return r;
}

// Whether a launch path waits for its server folder: its entry is then looked up first. ZAVE_OK
// when none waits or the folder was reached (the entry selected or known to be none), else why
// the folder could not be reached.
int selectAwaited()
{
    Connection& c = conn();
    return !c.entry && !c.awaited.isEmpty() ? ensureServer() : ZAVE_OK;
}

std::optional<ZaVEBook> selectedBook()
{
    Connection& c = conn();
    if (!c.entry || !c.server) return std::nullopt;
    return c.server->bookById(c.entry->bookId);
}

bool isUserCommonDb(const QString& db)
{
    return unpad(db).compare(QLatin1String(kZaVEUserCommonDb), Qt::CaseInsensitive) == 0;
}

int checkSession(const QString& db)
{
    if (!isUserCommonDb(db)) return ZAVE_UNKNOWN_DATABASE;
    return conn().session ? ZAVE_OK : ZAVE_NOT_OPEN;
}

int checkTable(const QString& db, int table)
{
    if (const int r = checkSession(db)) return r;
    if (table != ZAVE_TABLE_FILES && table != ZAVE_TABLE_FOLDER) return ZAVE_BAD_ARGUMENT;
    return conn().session->openTables.contains(table) ? ZAVE_OK : ZAVE_NOT_OPEN;
}

bool isPlainName(const QString& part)
{
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
    for (const QChar ch : part)
        if (ch.unicode() < 0x20 || ch == QLatin1Char('/') || ch == QLatin1Char('\\')) return false;
    return true;
}

// A file-name record: a plain file name of at most 64 code page 932 bytes.
bool isRecordName(const QString& name)
{
    return isPlainName(name) && !cp932::hasNonCp932(name) && cp932::byteLength(name) <= ZAVE_FILE_NAME_MAX_BYTES;
}

// A relative path of a folder table: plain names joined by "/".
bool isRelativePath(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString& p : parts)
        if (!isPlainName(p)) return false;
    return !parts.isEmpty();
}

// Copies a file whole: the target is replaced only once the copy is complete. Which side failed
// decides whose fault it is (the server's copy, or the file written). Only regular files are read
// and written: a link at either name is never followed (nor a pipe waited on), and what is at the
// target's name other than a file (a link, a folder) stays and is a failure of the target.
// modified: the source's own time, as it was read.
enum class CopyFailure { None, Source, Target };
CopyFailure copyWhole(const QString& from, const QString& to, QDateTime* modified = nullptr)
{
    struct stat st {};
    const int fd = OpenRegularFileDescriptor(from, &st);
    if (fd < 0) return CopyFailure::Source;
    QFile in;
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return CopyFailure::Source;
    }
    if (modified) *modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    struct stat there {};
    if (::lstat(QFile::encodeName(to).constData(), &there) == 0 && !S_ISREG(there.st_mode)) return CopyFailure::Target;
    CWholeFileSave out(to);
    if (!out.open(QIODevice::WriteOnly)) return CopyFailure::Target;
    QByteArray buf;
    while (!in.atEnd()) {
        buf = in.read(1 << 20);
        if (buf.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return CopyFailure::Source;
        }
        if (out.write(buf) != buf.size()) {
            out.cancelWriting();
            return CopyFailure::Target;
        }
    }
    return out.commit() ? CopyFailure::None : CopyFailure::Target;
}

// Whether a regular file (no link to one) is at path.
bool isRegularFile(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The computer's name as it can stand in a file name.
QString hostTag()
{
    QString tag;
    for (const QChar c : ZaVEThisHost())
        tag += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') ? c : QLatin1Char('_');
    return tag;
}

// A new contents file's name: random, and naming the computer and process that stage it, so that
// a copy a killed upload left can be told from one that a running upload is writing.
QString newBlobName()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('~') + hostTag() + QLatin1Char('~') +
           QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".dat");
}

// Whether an unreferenced contents file is waste: staged by a process of this computer that no
// longer runs, or (from elsewhere, or of an older name) left for a day by the server folder's own
// clock (serverNow); no computer's clock, which may be far ahead, decides that.
bool isWaste(const QFileInfo& file, const std::optional<QDateTime>& serverNow)
{
    const QStringList parts = file.completeBaseName().split(QLatin1Char('~'));
    if (parts.size() == 3 && parts[1] == hostTag()) {
        const qint64 pid = parts[2].toLongLong();
        if (pid == QCoreApplication::applicationPid()) return false;
        // The file keeps the time of the file it was staged from; its change time is the staging's.
        const ZaVELockHolder stager{{}, ZaVEThisHost(), pid, file.metadataChangeTime().toUTC()};
        return stager.isGoneOnThisHost();
    }
    return serverNow && file.metadataChangeTime().toUTC().secsTo(*serverNow) > 24 * 3600;
}

// Removes the contents files of the book's common folder that no row points at and that no running
// upload may still commit.
void sweepWaste(ZaVEServer& server, qint64 bookId, const QString& folder)
{
    QStringList candidates;
    const auto before = server.referencedBlobs(bookId);
    if (!before) return;
    const QList<QFileInfo> files = QDir(folder).entryInfoList({QStringLiteral("*.dat")}, QDir::Files | QDir::Hidden);
    std::optional<QDateTime> now;
    bool asked = false;
    for (const QFileInfo& f : files) {
        if (before->contains(f.fileName())) continue;
        if (!asked) {
            now = ZaVEServerNow(folder);
            asked = true;
        }
        if (isWaste(f, now)) candidates << f.fileName();
    }
    // Removed under the server's write lock: a commit that names one of them is seen first.
    if (!candidates.isEmpty()) server.removeUnreferenced(bookId, folder, candidates);
}

// Copies a local file into the common folder under a new, unreferenced name.
std::optional<QString> stage(const QString& commonFolder, const QString& localPath)
{
    const QString blob = newBlobName();
    const QString to = commonFolder + QLatin1Char('/') + blob;
    QDateTime modified;
    if (copyWhole(localPath, to, &modified) != CopyFailure::None) return std::nullopt;
    // The file's own time goes with it (ZaVEFolderList).
    QFile stored(to);
    if (stored.open(QIODevice::ReadWrite)) stored.setFileTime(modified, QFileDevice::FileModificationTime);
    return blob;
}

// The stored files of a table as the open change set sees them.
QList<ZaVECommonFile> effectiveFiles(int table)
{
    Connection& c = conn();
    Session& s = *c.session;
    PendingTable& p = s.pending[table];
    std::map<QString, ZaVECommonFile> files;
    if (!p.cleared)
        for (const ZaVECommonFile& f : c.server->commonFiles(s.bookId, table)) files[foldName(f.name)] = f;
    for (const auto& [key, name] : p.removes) files.erase(key);
    for (const auto& [key, f] : p.puts) files[key] = f;
    QList<ZaVECommonFile> out;
    for (const auto& [key, f] : files) out.append(f);
    return out;
}

std::optional<QString> effectiveBlob(int table, const QString& name)
{
    Connection& c = conn();
    Session& s = *c.session;
    PendingTable& p = s.pending[table];
    if (const auto it = p.puts.find(foldName(name)); it != p.puts.end()) return it->second.blob;
    if (p.cleared || p.removes.count(foldName(name))) return std::nullopt;
    return c.server->commonFileBlob(s.bookId, table, name);
}

// Writes the stored file blob to localPath. A blob replaced by another process's commit between
// reading its row and opening it is looked up once more.
int downloadBlob(int table, const QString& name, const QString& localPath, QString* stamp = nullptr)
{
    Session& s = *conn().session;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto blob = effectiveBlob(table, name);
        if (!blob) return ZAVE_NOT_ON_SERVER;
        if (stamp) *stamp = *blob;
        const QString src = s.commonFolder + QLatin1Char('/') + *blob;
        if (!QFileInfo::exists(src)) continue;
        // A stored copy that is a folder is damaged; one that cannot be read may be a failed read.
        if (!QFileInfo(src).isFile()) return ZAVE_SERVER_DAMAGED;
        if (!QFileInfo(QFileInfo(localPath).absolutePath()).isDir()) return ZAVE_LOCAL_FILE_ERROR;
        switch (copyWhole(src, localPath)) {
        case CopyFailure::None: return ZAVE_OK;
        case CopyFailure::Source: return ZAVE_STORAGE_ERROR;
        case CopyFailure::Target: return ZAVE_LOCAL_FILE_ERROR;
        }
    }
    // The row names a stored copy that is not there: the server's copy is damaged.
    return ZAVE_SERVER_DAMAGED;
}

int commitSession()
{
    Connection& c = conn();
    Session& s = *c.session;
    QList<ZaVECommonChange> changes;
    QList<std::pair<int, QString>> held;
    for (const auto& [table, p] : s.pending) {
        if (p.cleared) changes.append({ZaVECommonChange::ClearTable, table, {}, {}});
        for (const auto& [key, name] : p.removes) changes.append({ZaVECommonChange::Remove, table, name, {}});
        for (const auto& [key, f] : p.puts) changes.append({ZaVECommonChange::Put, table, f.name, f.blob});
        for (const auto& [book, lockTable, name] : c.held)
            if (book == s.bookId && lockTable == table) held.append({lockTable, name});
    }
    if (changes.isEmpty()) return ZAVE_OK;
    QStringList obsolete;
    if (!c.server->applyCommonChanges(s.bookId, changes, &obsolete, held, ZaVELockHolder::thisProcess())) {
        qWarning().noquote() << "ZaVE: commit refused:" << c.server->lastError();
        dropPending(s);
        return c.server->lastError().contains(QLatin1String("lock")) ? ZAVE_LOCKED : ZAVE_STORAGE_ERROR;
    }
    s.pending.clear();  // the staged contents now belong to committed rows
    removeBlobs(s.commonFolder, obsolete);
    return ZAVE_OK;
}

bool mirrorToRegistry(const QString& launchPath, const QString& name, const QString& value)
{
    const qsizetype sep = launchPath.indexOf(QLatin1Char('\\'));
    if (sep <= 0) return false;
    RegistryKey k;
    return k.open(launchPath.left(sep), launchPath.mid(sep + 1), true) && k.setString(name, value);
}

QString fieldText(const char* field, size_t size)
{
    return cp932::decode(QByteArray(field, qsizetype(strnlen(field, size))));
}

void setFieldText(char* field, size_t size, const QString& text)
{
    const QByteArray bytes = cp932::encode(cp932::cutToBytes(text, int(size) - 1));
    std::memset(field, 0, size);
    std::memcpy(field, bytes.constData(), std::min(size_t(bytes.size()), size - 1));
}

std::optional<ZaVEBook> bookForEntryCall(const QString& bookDbName, int* result)
{
    *result = ensureServer();
    if (*result) return std::nullopt;
    const QString name = unpad(bookDbName);
    if (name.isEmpty()) {
        const auto book = selectedBook();
        *result = book ? ZAVE_OK : ZAVE_UNKNOWN_ENTRY;
        return book;
    }
    const auto book = conn().server->bookByDbName(name);
    *result = book ? ZAVE_OK : ZAVE_UNKNOWN_DATABASE;
    return book;
}

int fillEntry(const QString& bookDbName, ZaVEEntryRecord& record, qint32 after)
{
    int r = ZAVE_OK;
    if (unpad(bookDbName).isEmpty()) return ZAVE_UNKNOWN_DATABASE;
    const auto book = bookForEntryCall(bookDbName, &r);
    if (!book) return r;
    const auto e = conn().server->nextDataEntry(book->id, record.programFileText(), after);
    if (!e) return ZAVE_NO_MORE_ENTRIES;
    record.number = e->number;
    setFieldText(record.name, sizeof record.name, e->name);
    setFieldText(record.kind, sizeof record.kind, e->kind);
    return ZAVE_OK;
}

int entryFolder(int mode, const QString& bookDbName, qint32 entryNumber, QString* folder)
{
    if (mode != 1) return ZAVE_BAD_ARGUMENT;
    int r = ZAVE_OK;
    const auto book = bookForEntryCall(bookDbName, &r);
    if (!book) return r;
    const auto e = conn().server->dataEntry(book->id, entryNumber);
    if (!e) return ZAVE_BAD_ARGUMENT;
    const QString abs = conn().server->absolute(e->folder);
    if (abs.isEmpty() || !QFileInfo(abs).isDir()) return ZAVE_FOLDER_MISSING;
    if (folder) *folder = abs;
    return ZAVE_OK;
}
// The holder's lease: renewed while this process holds a lock, from its event loop.
int renewLeases()
{
    Connection& c = conn();
    if (c.held.empty()) return ZAVE_OK;
    if (!c.server && ensureServer() != ZAVE_OK) return ZAVE_NO_SERVER;
    const auto now = ZaVEServerNow(c.server->root());
    return now && c.server->renewLocks(ZaVELockHolder::thisProcess(), *now) ? ZAVE_OK : ZAVE_STORAGE_ERROR;
}

void holdLock(const std::tuple<qint64, int, QString>& key)
{
    Connection& c = conn();
    c.held.insert(key);
    if (c.renewal || !QCoreApplication::instance()) return;
    c.renewal = std::make_unique<QTimer>();
    c.renewal->setInterval(kZaVELockLeaseSecs * 1000 / 5);
    QObject::connect(c.renewal.get(), &QTimer::timeout, [] { renewLeases(); });
    c.renewal->start();
}

void letGoLock(const std::tuple<qint64, int, QString>& key)
{
    Connection& c = conn();
    c.held.erase(key);
    if (c.held.empty()) c.renewal.reset();
}
}  // namespace

QString ZaVEEntryRecord::programFileText() const { return fieldText(programFile, sizeof programFile); }
QString ZaVEEntryRecord::nameText() const { return fieldText(name, sizeof name); }
QString ZaVEEntryRecord::kindText() const { return fieldText(kind, sizeof kind); }
void ZaVEEntryRecord::setProgramFile(const QString& text) { setFieldText(programFile, sizeof programFile, text); }

int ZaVESetMenuRegPath(const QString& launchPath)
{
    // A new selection starts from nothing: no entry, no open database of the previous one.
    disconnect();
    const QString path = ZaVEServer::normalizeLaunchPath(launchPath);
    if (path.isEmpty()) return ZAVE_UNKNOWN_ENTRY;
    if (const int r = ensureServer()) {
        // Not known yet whether it is an entry: asked again once the folder is there.
        conn().awaited = path;
        conn().awaitedRoot = QDir::cleanPath(QDir(ZaVEServerRoot()).absolutePath());
        return r;
    }
    Connection& c = conn();
    c.entry = c.server->entryByLaunchPath(path);
    if (c.entry) c.entryRoot = c.server->root();
    // A start of this computer lets go of the locks its ended programs left, which nobody
    // elsewhere can tell are no longer held.
    if (c.entry) c.server->clearGoneLocks();
    return c.entry ? ZAVE_OK : ZAVE_UNKNOWN_ENTRY;
}

QString ZaVEServerFault() { return conn().fault; }

int ZaVESetRegData(const QString& name, const QString& value)
{
    const QString key = unpad(name);
    if (key.isEmpty()) return ZAVE_BAD_ARGUMENT;
    Connection& c = conn();
    if (selectAwaited() != ZAVE_OK) return ZAVE_STORAGE_ERROR;  // never the per-user place meanwhile
    if (!c.entry) {
        RegistryKey k;
        return k.open(kCurrentUser, kNoEntryKey, true) && k.setString(key, value) ? ZAVE_OK : ZAVE_STORAGE_ERROR;
    }
    if (ensureServer() != ZAVE_OK || !c.entry || !c.server->setValue(c.entry->id, key, value)) return ZAVE_STORAGE_ERROR;
    // Readers of the launch path's registry key (the work folder, the delivery folder) see the
    // same values.
    mirrorToRegistry(c.entry->launchPath, key, value);
    return ZAVE_OK;
}

int ZaVEGetRegData(const QString& name, QString& value)
{
    value.clear();
    const QString key = unpad(name);
    if (key.isEmpty()) return 0;
    Connection& c = conn();
    if (selectAwaited() != ZAVE_OK) return 0;  // the entry's value cannot be read, and no other is
    std::optional<QString> v;
    if (!c.entry) {
        RegistryKey k;
        if (k.open(kCurrentUser, kNoEntryKey, false))
            if (const auto rv = k.query(key); rv && rv->type != RegType::Dword) v = rv->text;
    } else if (ensureServer() == ZAVE_OK && c.entry) {
        v = c.server->value(c.entry->id, key);
    }
    if (!v) return 0;
    value = cp932::cutToBytes(*v, 512);
    return 1;
}

int ZaVEOpen(const QString& db)
{
    if (!isUserCommonDb(db)) return ZAVE_UNKNOWN_DATABASE;
    Connection& c = conn();
    if (c.session) return ZAVE_OK;
    if (const int r = selectAwaited()) return r;
    if (!c.entry) return ZAVE_UNKNOWN_ENTRY;
    if (const int r = ensureServer()) return r;
    const auto book = selectedBook();
    if (!book) return ZAVE_UNKNOWN_ENTRY;
    Session s;
    s.bookId = book->id;
    s.commonFolder = c.server->commonFolder(*book);
    // A server folder that went away (an unmounted share) is not made again on this disk: only the
    // common folder inside the book's existing folder is.
    if (!QFileInfo(c.server->root() + QLatin1Char('/') + QLatin1String(kZaVEServerDbName)).isFile()) {
        dropServer();
        return ZAVE_NO_SERVER;
    }
    const QFileInfo common(s.commonFolder);
    if (s.commonFolder.isEmpty() || !QFileInfo(common.absolutePath()).isDir()) return ZAVE_FOLDER_MISSING;
    if (!common.isDir() && !MakeWorkFolder(s.commonFolder)) return ZAVE_STORAGE_ERROR;
    sweepWaste(*c.server, s.bookId, s.commonFolder);
    c.session = std::move(s);
    return ZAVE_OK;
}

int ZaVEClose(const QString& db, int commit)
{
    if (const int r = checkSession(db)) return r;
    const int r = commit == ZAVE_CLOSE_COMMIT ? commitSession() : ZAVE_OK;
    endSession();
    return r;
}

int ZaVECommit(const QString& db)
{
    if (const int r = checkSession(db)) return r;
    return commitSession();
}

int ZaVETblOpen(const QString& db, int table)
{
    if (const int r = checkSession(db)) return r;
    if (table != ZAVE_TABLE_FILES && table != ZAVE_TABLE_FOLDER) return ZAVE_BAD_ARGUMENT;
    conn().session->openTables.insert(table);
    return ZAVE_OK;
}

int ZaVETblClose(const QString& db, int table)
{
    if (const int r = checkTable(db, table)) return r;
    conn().session->openTables.remove(table);
    return ZAVE_OK;
}

int ZaVETableLock(const QString& db, int table, int mode, const QString& fileName)
{
    if (const int r = checkTable(db, table)) return r;
    const QString name = unpad(fileName);
    if (!name.isEmpty() && !isRecordName(name)) return ZAVE_BAD_ARGUMENT;
    Connection& c = conn();
    const ZaVELockHolder me = ZaVELockHolder::thisProcess();
    using L = ZaVEServer::LockResult;
    const auto key = std::make_tuple(c.session->bookId, table, name);
    if (mode == ZAVE_LOCK_TAKE) {
        switch (c.server->takeLock(c.session->bookId, table, name, me)) {
        case L::Taken:
        case L::TakenOver: holdLock(key); return ZAVE_OK;
        case L::AlreadyHeld: holdLock(key); return ZAVE_ALREADY_HELD;
        case L::HeldByOther: return ZAVE_LOCKED;
        default: return ZAVE_STORAGE_ERROR;
        }
    }
    if (mode == ZAVE_LOCK_RELEASE) {
        switch (c.server->releaseLock(c.session->bookId, table, name, me)) {
        case L::Released:
        case L::NotLocked: letGoLock(key); return ZAVE_OK;
        case L::NotHolder: letGoLock(key); return ZAVE_NOT_LOCK_HOLDER;
        default: return ZAVE_STORAGE_ERROR;
        }
    }
    return ZAVE_BAD_ARGUMENT;
}

int ZaVEGetLockOwner(const QString& db, int table, ZaVELockOwner& owner, const QString& fileName)
{
    owner = {};
    if (const int r = checkTable(db, table)) return r;
    const QString name = unpad(fileName);
    if (!name.isEmpty() && !isRecordName(name)) return ZAVE_BAD_ARGUMENT;
    Connection& c = conn();
    const auto holder = c.server->lockHolder(c.session->bookId, table, name);
    if (!holder) return ZAVE_OK;
    owner.user = holder->user;
    owner.host = holder->host;
    owner.pid = holder->pid;
    owner.onThisHost = holder->host.compare(ZaVELockHolder::thisProcess().host, Qt::CaseInsensitive) == 0;
    return ZAVE_OK;
}

int ZaVERenewLocks()
{
    return renewLeases();
}

int ZaVEFileUpLoad(const QString& db, int table, const QString& fileName, const QString& localPath)
{
    if (const int r = checkTable(db, table)) return r;
    const QString name = unpad(fileName);
    if (!isRecordName(name)) return ZAVE_BAD_ARGUMENT;
    if (!isRegularFile(localPath)) return ZAVE_LOCAL_FILE_ERROR;
    Session& s = *conn().session;
    const auto blob = stage(s.commonFolder, localPath);
    if (!blob) return ZAVE_STORAGE_ERROR;
    PendingTable& p = s.pending[table];
    auto& slot = p.puts[foldName(name)];
    if (!slot.blob.isEmpty()) QFile::remove(s.commonFolder + QLatin1Char('/') + slot.blob);  // superseded, never committed
    slot = {name, *blob};
    return ZAVE_OK;
}

int ZaVEFileDownLoad(const QString& db, int table, const QString& fileName, const QString& localPath, QString* stamp)
{
    if (stamp) stamp->clear();
    if (const int r = checkTable(db, table)) return r;
    const QString name = unpad(fileName);
    if (!isRecordName(name) || localPath.isEmpty()) return ZAVE_BAD_ARGUMENT;
    return downloadBlob(table, name, localPath, stamp);
}

int ZaVEFileStamp(const QString& db, int table, const QString& fileName, QString& stamp)
{
    stamp.clear();
    if (const int r = checkTable(db, table)) return r;
    const QString name = unpad(fileName);
    if (!isRecordName(name)) return ZAVE_BAD_ARGUMENT;
    // Each upload stores its contents under a new random name, so the name is the version.
    const auto blob = effectiveBlob(table, name);
    if (!blob) return ZAVE_NOT_ON_SERVER;
    stamp = *blob;
    return ZAVE_OK;
}

int ZaVEFolderUpLoad(const QString& db, int table, const QString& localFolder)
{
    if (const int r = checkTable(db, table)) return r;
    const QDir dir(localFolder);
    if (localFolder.isEmpty() || !QFileInfo(localFolder).isDir()) return ZAVE_LOCAL_FILE_ERROR;
    Session& s = *conn().session;
    // Staged all or nothing: a failed copy leaves the change set as it was.
    std::map<QString, ZaVECommonFile> staged;
    int result = ZAVE_OK;
    auto undo = [&]() {
        for (const auto& [key, f] : staged) QFile::remove(s.commonFolder + QLatin1Char('/') + f.blob);
    };
    // Regular files only: a link is never followed (its target's bytes never go up).
    QDirIterator it(localFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = dir.relativeFilePath(path);
        if (!isRelativePath(rel)) {
            // A name no table row can hold (a control character): the others still go.
            result = ZAVE_BAD_ARGUMENT;
            continue;
        }
        const auto blob = stage(s.commonFolder, path);
        if (!blob) {
            undo();
            return ZAVE_STORAGE_ERROR;
        }
        auto& slot = staged[foldName(rel)];
        if (!slot.blob.isEmpty()) QFile::remove(s.commonFolder + QLatin1Char('/') + slot.blob);
        slot = {rel, *blob};
    }
    PendingTable& p = s.pending[table];
    for (auto& [key, f] : staged) {
        auto& slot = p.puts[key];
        if (!slot.blob.isEmpty()) QFile::remove(s.commonFolder + QLatin1Char('/') + slot.blob);
        slot = f;
    }
    return result;
}

int ZaVEFolderUpLoadChanges(const QString& db, int table, const QString& localFolder, const QStringList& changed,
                            const QStringList& removed)
{
    if (const int r = checkTable(db, table)) return r;
    if (localFolder.isEmpty() || !QFileInfo(localFolder).isDir()) return ZAVE_LOCAL_FILE_ERROR;
    Session& s = *conn().session;
    std::map<QString, ZaVECommonFile> staged;
    int result = ZAVE_OK;
    for (const QString& rel : changed) {
        if (!isRelativePath(rel)) {
            result = ZAVE_BAD_ARGUMENT;
            continue;
        }
        const QString path = localFolder + QLatin1Char('/') + rel;
        const bool file = isRegularFile(path);
        const auto blob = file ? stage(s.commonFolder, path) : std::nullopt;
        if (!blob) {
            for (const auto& [key, f] : staged) QFile::remove(s.commonFolder + QLatin1Char('/') + f.blob);
            return file ? ZAVE_STORAGE_ERROR : ZAVE_LOCAL_FILE_ERROR;
        }
        auto& slot = staged[foldName(rel)];
        if (!slot.blob.isEmpty()) QFile::remove(s.commonFolder + QLatin1Char('/') + slot.blob);
        slot = {rel, *blob};
    }
    PendingTable& p = s.pending[table];
    for (const QString& rel : removed) {
        if (!isRelativePath(rel)) continue;
        const QString key = foldName(rel);
        if (const auto it = p.puts.find(key); it != p.puts.end()) {
            QFile::remove(s.commonFolder + QLatin1Char('/') + it->second.blob);
            p.puts.erase(it);
        }
        p.removes[key] = rel;
    }
    for (auto& [key, f] : staged) {
        auto& slot = p.puts[key];
        if (!slot.blob.isEmpty()) QFile::remove(s.commonFolder + QLatin1Char('/') + slot.blob);
        slot = f;
        p.removes.erase(key);
    }
    return result;
}

int ZaVEFolderDownLoad(const QString& db, int table, const QString& localFolder)
{
    if (const int r = checkTable(db, table)) return r;
    if (localFolder.isEmpty() || !QDir().mkpath(localFolder)) return ZAVE_LOCAL_FILE_ERROR;
    int result = ZAVE_OK;
    for (const ZaVECommonFile& f : effectiveFiles(table)) {
        // A stored path never leads out of the target folder.
        if (!isRelativePath(f.name)) {
            result = ZAVE_STORAGE_ERROR;
            continue;
        }
        const QString target = localFolder + QLatin1Char('/') + f.name;
        // Nor through a link on its way inside the folder.
        bool linked = false;
        QString on = localFolder;
        for (const QString& part : f.name.split(QLatin1Char('/')).mid(0, f.name.count(QLatin1Char('/'))))
            linked = linked || QFileInfo(on += QLatin1Char('/') + part).isSymLink();
        if (linked || !QDir().mkpath(QFileInfo(target).absolutePath())) {
            result = ZAVE_LOCAL_FILE_ERROR;
            continue;
        }
        if (const int r = downloadBlob(table, f.name, target); r != ZAVE_OK) result = r;
    }
    return result;
}

int ZaVEFolderList(const QString& db, int table, QList<ZaVEStoredFile>& files)
{
    files.clear();
    if (const int r = checkTable(db, table)) return r;
    const QString folder = conn().session->commonFolder;
    for (const ZaVECommonFile& f : effectiveFiles(table)) {
        const QFileInfo blob(folder + QLatin1Char('/') + f.blob);
        if (!blob.isFile()) return ZAVE_STORAGE_ERROR;
        files.append({f.name, blob.size(), blob.lastModified()});
    }
    return ZAVE_OK;
}

int ZaVEDeleteTblData(const QString& db, int table)
{
    if (const int r = checkTable(db, table)) return r;
    Session& s = *conn().session;
    PendingTable& p = s.pending[table];
    for (const auto& [key, f] : p.puts) QFile::remove(s.commonFolder + QLatin1Char('/') + f.blob);
    p.puts.clear();
    p.removes.clear();
    p.cleared = true;
    return ZAVE_OK;
}

int ZaVEGetFirstEntry(const QString& bookDbName, ZaVEEntryRecord& record)
{
    return fillEntry(bookDbName, record, std::numeric_limits<qint32>::min());
}

int ZaVEGetNextEntry(const QString& bookDbName, ZaVEEntryRecord& record)
{
    return fillEntry(bookDbName, record, record.number);
}

int ZaVEOpenEntryFolder(int mode, const QString& bookDbName, qint32 entryNumber, QString& folder)
{
    folder.clear();
    return entryFolder(mode, bookDbName, entryNumber, &folder);
}

int ZaVEReleaseEntryFolder(int mode, const QString& bookDbName, qint32 entryNumber)
{
    // The entries' folders are local: there is nothing to give back, only the call to check.
    return entryFolder(mode, bookDbName, entryNumber, nullptr);
}

int ZaVEServerState()
{
    // An open connection outlives its folder: look at the folder first.
    const QString root = QDir::cleanPath(QDir(ZaVEServerRoot()).absolutePath());
    if (!QFileInfo(root + QLatin1Char('/') + QLatin1String(kZaVEServerDbName)).exists()) return ZAVE_NO_SERVER;
    return ensureServer();
}

QString ZaVEServerStateText()
{
    const QString folder = QDir::toNativeSeparators(ZaVEServerRoot());
    switch (ZaVEServerState()) {
    case ZAVE_OK: return QString();
    case ZAVE_NO_SERVER:
        return QFileInfo(ZaVEServerRoot()).isDir() ? QStringLiteral("サーバーのフォルダー「%1」にサーバーDBがありません。").arg(folder)
                                                   : QStringLiteral("サーバーのフォルダー「%1」が見つかりません。").arg(folder);
    default: return QStringLiteral("サーバーのフォルダー「%1」のサーバーDBが壊れています。").arg(folder);
    }
}

void ZaVEEnd()
{
    disconnect();
    conn().held.clear();
}

int ZaVEGetBookDbSize(const QString& bookDbName, qint32& sizeMb)
{
    if (const int r = ensureServer()) return r;
    const auto book = conn().server->bookByDbName(unpad(bookDbName));
    if (!book) return ZAVE_UNKNOWN_DATABASE;
    sizeMb = book->sizeMb;
    return ZAVE_OK;
}

int ZaVEOpenSharedFolder(QString& folder)
{
    folder.clear();
    Connection& c = conn();
    if (const int r = selectAwaited()) return r;
    if (!c.entry) return ZAVE_UNKNOWN_ENTRY;
    const auto book = selectedBook();
    if (!book) return ZAVE_UNKNOWN_ENTRY;
    const QString base = c.server->absolute(book->folder);
    if (base.isEmpty()) return ZAVE_FOLDER_MISSING;
    const QString shared = base + QStringLiteral("/shared");
    if (!QFileInfo(shared).isDir()) return ZAVE_FOLDER_MISSING;
    c.sharedFolderOpen = true;
    folder = shared;
    return ZAVE_OK;
}

void ZaVECloseSharedFolder()
{
    conn().sharedFolderOpen = false;
}
