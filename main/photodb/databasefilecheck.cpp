#include "databasefilecheck.h"

#include "albumdatabasecreator.h"

#include "daodatabasepool.h"
#include "database.h"
#include "dberror.h"
#include "compaction.h"
#include "otherlocks.h"
#include "fileutils.h"
#include "indexrebuild.h"
#include "regularfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {
const QString kHeldWords = QStringLiteral("another program holds the write lock of the file");

// The file's write lock is held by someone else: this process's pool, writing the file in its
// open transaction, holds it against everybody and is no other program.
bool writeLockHeldElsewhere(db::Database& d, const QString& path)
{
    if (const CDaoDatabasePool* pool = GetApplicationDatabasePool(); pool && pool->WritesDatabase(path)) return false;
    return !d.writeLockFree();
}

const QString kLeftWholeNote = QStringLiteral("Backup/LEFTWHOLE.TXT");

QString noteOf(const QString& folder) { return QDir(folder).filePath(kLeftWholeNote); }
// Beside the work's files, where a start found the note could be neither removed nor emptied
// (its Backup takes no write): the note says nothing until a close writes it anew.
QString forgottenMarkOf(const QString& folder) { return QDir(folder).filePath(QStringLiteral(".rz-leftwhole-forgotten")); }

// The note's first line: a note of an older form (which judged status times and file numbers,
// or digested the identity a database's opening renews) vouches for nothing. A note of this form
// made when the start checked only the pages vouches for those alone.
const QByteArray kNoteHead = QByteArrayLiteral("left whole, indexes seen: size header-digest name");
const QByteArray kPagesOnlyNoteHead = QByteArrayLiteral("left whole: size header-digest name");

// A database's change counter and identity in its first page: the identity is renewed by each
// opening without a change of the rows, so the digest passes over it and the note names it.
constexpr qint64 kCounterAt = 24, kIdentityAt = 68;

// The digests this process took of the work's files, each with what the file was then: only ever
// a reason to take the digest again, never to take the file as unchanged. A digest kept is written
// into a note only for a file whose size, counter and status are still as they were; a file
// changed under it all the same is told by the next start, which digests what it finds.
struct KnownContent {
    quint64 device = 0, inode = 0;
    qint64 size = -1, modified = 0, changed = 0;
    QByteArray counter, digest;
};
QHash<QString, KnownContent>& knownContents()  // by absolute path; under knownContentsLock
{
    static QHash<QString, KnownContent> known;
    return known;
}
std::mutex& knownContentsLock()
{
    static std::mutex m;
    return m;
}
QString knownKey(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

void statusOf(const struct stat& st, KnownContent* k)
{
    k->device = quint64(st.st_dev), k->inode = quint64(st.st_ino), k->size = qint64(st.st_size);
    k->modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    k->changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

enum class Digest { Take, KeepKnown };
// "size header-digest" of what the file holds; empty when it is not a plain file of its own name.
// Only the content tells a replacement: a change of mode, group, owner or attributes, a time set, a
// hard link, a backup put back or a medium mounted again (new file numbers) leaves it as it was;
// another file put in its place, or the file written in place with its time put back, does not.
// KeepKnown passes the read of a file whose digest this process took and that is as it was then.
// With expected, a file whose size or header differs from it is not read (its state then tells
// as much), and the digest is kept only when the state is the expected one.
QByteArray stateOf(const QString& path, Digest how = Digest::Take, const QByteArray* expected = nullptr)
{
    struct stat st {};
    const int fd = OpenRegularFileDescriptor(path, &st);
    if (fd < 0) return {};
    KnownContent now;
    statusOf(st, &now);
    unsigned char head[kIdentityAt + 4] = {};
    const bool database = ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) && std::memcmp(head, "SQLite format 3", 16) == 0;
    QByteArray header = "-";
    if (database) {
        now.counter = QByteArray(reinterpret_cast<const char*>(head + kCounterAt), 4);
        header = (now.counter + QByteArray(reinterpret_cast<const char*>(head + kIdentityAt), 4)).toHex();
    }
    const QByteArray sizeAndHeader = QByteArray::number(now.size) + ' ' + header + '-';
    if (expected && !expected->startsWith(sizeAndHeader)) {
        ::close(fd);
        return sizeAndHeader;
    }
    const QString key = knownKey(path);
    if (how == Digest::KeepKnown && database) {
        std::lock_guard lock(knownContentsLock());
        const auto it = knownContents().constFind(key);
        if (it != knownContents().cend() && it->device == now.device && it->inode == now.inode && it->size == now.size &&
            it->modified == now.modified && it->changed == now.changed && it->counter == now.counter) {
            ::close(fd);
            return sizeAndHeader + it->digest;
        }
    }
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    std::vector<char> buffer(1 << 16);
    qint64 at = 0;
    ssize_t n = 0;
    while ((n = ::pread(fd, buffer.data(), buffer.size(), at)) > 0 || (n < 0 && errno == EINTR)) {
        if (n < 0) continue;
        // The identity read as zeros: it stands in the header field.
        if (database && at <= kIdentityAt && at + n >= kIdentityAt + 4) std::memset(buffer.data() + (kIdentityAt - at), 0, 4);
        hash.addData(QByteArrayView(buffer.data(), n));
        at += n;
    }
    ::close(fd);
    if (n < 0 || at != now.size) return {};
    now.digest = hash.result().toHex();
    const QByteArray state = sizeAndHeader + now.digest;
    if (database && (!expected || *expected == state)) {
        std::lock_guard lock(knownContentsLock());
        knownContents().insert(key, now);
    }
    return state;
}
}  // namespace

void NoteContentKept(const QString& path, const FileStatus& before)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    std::lock_guard lock(knownContentsLock());
    const auto it = knownContents().find(knownKey(path));
    if (it == knownContents().end()) return;
    if (it->device != before.device || it->inode != before.inode || it->size != before.size || it->modified != before.modified ||
        it->changed != before.changed) {
        knownContents().erase(it);
        return;
    }
    statusOf(st, &*it);
}

FileStatus FileStatusOf(const QString& path)
{
    FileStatus s;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    KnownContent k;
    statusOf(st, &k);
    s.device = k.device, s.inode = k.inode, s.size = k.size, s.modified = k.modified, s.changed = k.changed;
    return s;
}

void NoteFilesLeftWhole(const QString& folder, const QStringList& paths)
{
    QByteArray text = kNoteHead + '\n';
    for (const QString& path : paths) {
        // A file no save wrote since this session digested it is not read again.
        const QByteArray state = stateOf(path, Digest::KeepKnown);
        if (!state.isEmpty()) text += state + ' ' + QFileInfo(path).fileName().toUtf8() + '\n';
    }
    const QString note = noteOf(folder);
    const QString backup = QFileInfo(note).absolutePath();
    // A folder that is gone is never made anew for the note, nor written through a link out.
    if (!QFileInfo(folder).isDir() || QFileInfo(backup).isSymLink() || !MakeWorkFolder(backup) || !IsOwnSubfolder(backup)) return;
    CWholeFileSave out(note, paths.isEmpty() ? folder : paths.first());
    if (out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit()) QFile::remove(forgottenMarkOf(folder));
}

bool IsFileAsLeftWhole(const QString& path) { return FileLeftWholeState(path) == LeftWholeState::AsLeft; }

namespace {
// The note's lines, its head checked; empty when there is none of these forms.
QList<QByteArray> noteLines(const QString& folder, bool* sawIndexes = nullptr)
{
    if (sawIndexes) *sawIndexes = false;
    QByteArray text;
    if (QFileInfo::exists(forgottenMarkOf(folder))) return {};
    if (!IsOwnSubfolder(QFileInfo(noteOf(folder)).absolutePath()) || !ReadRegularFile(noteOf(folder), &text, folder)) return {};
    QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || (lines.first() != kNoteHead && lines.first() != kPagesOnlyNoteHead)) return {};
    if (sawIndexes) *sawIndexes = lines.first() == kNoteHead;
    return lines;
}

// Where a line's name begins after the state's fields (the name may hold blanks); -1 in none.
qsizetype nameAt(const QByteArray& line)
{
    constexpr int kFields = 2;
    qsizetype at = 0;
    int fields = 0;
    while (fields < kFields && at >= 0) {
        at = line.indexOf(' ', at);
        if (at >= 0) ++at, ++fields;
    }
    return fields < kFields ? -1 : at;
}
}  // namespace

void LetGoOfFilesLeftWhole(const QString& folder)
{
    const QList<QByteArray> lines = noteLines(folder);
    if (lines.isEmpty()) return;
    // What the note saw stays what it says.
    QByteArray kept = lines.first() + '\n';
    bool any = false;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype at = nameAt(line);
        if (at < 0) continue;
        if (FileLeftWholeState(QDir(folder).filePath(QString::fromUtf8(line.mid(at)))) != LeftWholeState::ChangedSince) continue;
        kept += line + '\n';
        any = true;
    }
    if (!any) {
        ForgetFilesLeftWhole(folder);
        return;
    }
    CWholeFileSave out(noteOf(folder));
    if (!out.open(QIODevice::WriteOnly) || out.write(kept) != kept.size() || !out.commit()) ForgetFilesLeftWhole(folder);
}

LeftWholeState FileLeftWholeState(const QString& path)
{
    const QFileInfo fi(path);
    const QList<QByteArray> lines = noteLines(fi.absolutePath());
    if (lines.isEmpty()) return LeftWholeState::NotNoted;
    const QByteArray name = fi.fileName().toUtf8();
    for (const QByteArray& line : lines) {
        const qsizetype at = nameAt(line);
        if (at < 0 || line.mid(at) != name) continue;
        const QByteArray left = line.left(at - 1);
        // Another length, counter or identity tells without a read; alike, the content tells. As
        // left, the digest is kept for the note of the session's close.
        return stateOf(path, Digest::Take, &left) == left ? LeftWholeState::AsLeft : LeftWholeState::ChangedSince;
    }
    return LeftWholeState::NotNoted;
}

bool LeftWholeNoteSawIndexes(const QString& path)
{
    bool saw = false;
    noteLines(QFileInfo(path).absolutePath(), &saw);
    return saw;
}

bool ForgetFilesLeftWhole(const QString& folder)
{
    // Never through a Backup that leads out of the work.
    if (!IsOwnSubfolder(QFileInfo(noteOf(folder)).absolutePath())) return true;
    const QByteArray note = QFile::encodeName(noteOf(folder));
    if (::unlink(note.constData()) == 0 || errno == ENOENT) return true;
    // A Backup that takes no change of its entries (no write right, made unchangeable) may still
    // let the note be emptied: an empty note vouches for nothing, as none does.
    const int fd = ::open(note.constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    const bool emptied = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (emptied) return true;
    // Neither: the mark beside the work's files takes its word away.
    std::unique_ptr<QFile> mark = CreateRegularFile(forgottenMarkOf(folder));
    return mark && mark->flush();
}

QString UnwritableBackupNote(const QString& folder)
{
    const QString backup = QDir(folder).filePath(QStringLiteral("Backup"));
    const QByteArray name = QFile::encodeName(backup);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    // The system's answer counts a read-only volume and an unchangeable folder too.
    if (::access(name.constData(), W_OK | X_OK) == 0) return {};
    const int error = errno;
    return QStringLiteral("バックアップのフォルダ「%1」に書き込めません（%2）。")
        .arg(QDir::toNativeSeparators(backup), WriteErrorText(error));
}

DatabaseFileState CheckDatabaseFile(const QString& path, QString* detail, bool readWhole)
{
    // Another program that keeps the file (a read it never ends, its write lock) lets it be
    // opened and read, but nothing of ours could be written to it.
    if (QFileInfo(path).isFile() && db::heldByOtherProcess(path) != db::OtherLock::None) {
        if (detail) *detail = kHeldWords;
        return DatabaseFileState::InUse;
    }
    try {
        db::Database d;
        d.open(path, db::Database::Shared);
        if (writeLockHeldElsewhere(d, path)) {
            if (detail) *detail = kHeldWords;
            return DatabaseFileState::InUse;
        }
        // Its header and list of tables: a file that is no database is still found.
        if (!readWhole) {
            d.tableNames();
            return DatabaseFileState::Readable;
        }
        const QString problems = d.checkIntegrity();
        if (problems.isEmpty()) return DatabaseFileState::Readable;
        if (detail) *detail = problems.section(QLatin1Char('\n'), 0, 0);
        return db::onlyIndexFindings(problems.split(QLatin1Char('\n'))).isEmpty() ? DatabaseFileState::Damaged : DatabaseFileState::IndexesDamaged;
    } catch (const db::DbError& e) {
        if (detail) *detail = e.message();
        switch (e.number()) {
        case db::ErrUnrecognizedFormat:
            return DatabaseFileState::NotADatabase;
        case db::ErrDamaged:
            return DatabaseFileState::Damaged;
        case db::ErrFileInUse:
        case db::ErrTableLocked:
            return DatabaseFileState::InUse;
        default:
            return DatabaseFileState::Unreadable;
        }
    } catch (const std::exception& e) {
        if (detail) *detail = QString::fromLocal8Bit(e.what());
        return DatabaseFileState::Unreadable;
    }
}

QString DatabaseFileReason(DatabaseFileState state, const QString& detail)
{
    switch (state) {
    case DatabaseFileState::Readable:
        return {};
    case DatabaseFileState::Damaged:
        return QStringLiteral("ファイルが壊れています。");
    case DatabaseFileState::IndexesDamaged:
        return QStringLiteral("ファイルの索引が表と食い違っています。");
    case DatabaseFileState::NotADatabase:
        return QStringLiteral("データベースのファイルではありません。");
    case DatabaseFileState::InUse:
        return QStringLiteral("ほかのプログラムが使用しています。");
    case DatabaseFileState::Unreadable:
        break;
    }
    return QStringLiteral("(%1)").arg(detail);
}

namespace {
QString heldNoteOf(const QString& path)
{
    return QStringLiteral("「%1」に書き込めません。").arg(QFileInfo(path).fileName()) + DatabaseFileReason(DatabaseFileState::InUse);
}
}  // namespace

QString OtherProgramHoldNote(const QStringList& paths)
{
    const std::vector<db::OtherLock> held = db::heldByOtherProcess(paths);
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (held[std::size_t(i)] != db::OtherLock::None) return heldNoteOf(paths[i]);
    return {};
}

QString HeldDatabaseNote(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (!QFileInfo(path).isFile()) continue;
        bool held = db::heldByOtherProcess(path) != db::OtherLock::None;
        if (!held) try {
            db::Database d;
            d.open(path, db::Database::Shared);
            held = writeLockHeldElsewhere(d, path);
        } catch (const db::DbError& e) {
            held = e.number() == db::ErrFileInUse || e.number() == db::ErrTableLocked;
        } catch (const std::exception&) {
        }
        if (held) return heldNoteOf(path);
    }
    return {};
}

qint64 SavedNumberOf(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    unsigned char header[64] = {};
    const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header);
    ::close(fd);
    if (!read || std::memcmp(header, "SQLite format 3", 16) != 0) return -1;
    // The engine's user version, big-endian at 60: the number of the save that last wrote it.
    return qint64(quint32(header[60]) << 24 | quint32(header[61]) << 16 | quint32(header[62]) << 8 | quint32(header[63]));
}

QString ReadableBackupOf(const QString& path)
{
    WaitForSafetyCopies();
    const QFileInfo fi(path);
    const QString folder = fi.absolutePath() + QStringLiteral("/Backup/");
    // Another work's Backup linked in holds that work's copies, never this one's.
    if (!IsOwnSubfolder(folder)) return {};
    // The copy of the latest save, told by the number the save wrote into it: file times say
    // nothing once the folder was copied back from a backup. Of two of one save, "SV_".
    QString best;
    qint64 bestNumber = -2;
    for (const QString& prefix : {QStringLiteral("SV_"), QStringLiteral("OP_")}) {
        const QString copy = folder + prefix + fi.fileName();
        if (!QFileInfo(copy).isFile()) continue;
        const qint64 number = SavedNumberOf(copy);
        if (number <= bestNumber) continue;
        // A copy whose indexes alone disagree holds every row: it is mended once put back.
        if (const DatabaseFileState state = CheckDatabaseFile(copy); state != DatabaseFileState::Readable && state != DatabaseFileState::IndexesDamaged)
            continue;
        best = copy;
        bestNumber = number;
    }
    return best;
}

QString NoBackupReason(const QString& path)
{
    WaitForSafetyCopies();
    const QFileInfo fi(path);
    const QString folder = fi.absolutePath() + QStringLiteral("/Backup/");
    if (!IsOwnSubfolder(folder)) return QStringLiteral("バックアップがない");
    QStringList standing;
    bool allDamaged = true;
    for (const QString& prefix : {QStringLiteral("SV_"), QStringLiteral("OP_")}) {
        const QString copy = folder + prefix + fi.fileName();
        struct stat st;
        if (::lstat(QFile::encodeName(copy).constData(), &st) != 0) continue;
        standing << QStringLiteral("「%1」").arg(prefix + fi.fileName());
        const DatabaseFileState state = S_ISREG(st.st_mode) ? CheckDatabaseFile(copy) : DatabaseFileState::Unreadable;
        allDamaged = allDamaged && (state == DatabaseFileState::Damaged || state == DatabaseFileState::NotADatabase);
    }
    if (standing.isEmpty()) return QStringLiteral("バックアップがない");
    return QStringLiteral("バックアップ（%1）も").arg(standing.join(u'、')) +
           (allDamaged ? QStringLiteral("壊れている") : QStringLiteral("読み込めない"));
}

QString MendDatabaseIndexes(const QString& path, QString* detail)
{
    try {
        const db::IndexRebuild mended = db::rebuildIndexes(path);
        if (mended.keptAs.isEmpty()) return {};
        return QStringLiteral("「%1」の索引（%2）が表と食い違っていたため、表から作り直しました。表の行はすべてそのままです。元のファイルは「%3」の名前で残してあります。")
            .arg(QFileInfo(path).fileName(), mended.tables.join(QStringLiteral("、")), QFileInfo(mended.keptAs).fileName());
    } catch (const db::DbError& e) {
        if (detail) *detail = e.message();
    } catch (const std::exception& e) {
        if (detail) *detail = QString::fromLocal8Bit(e.what());
    }
    return {};
}

namespace {
// Why a mend of path cannot write where it lies: the file or its folder this user may not write
// (a read-only medium among them), or no room for the mended copy; empty when none of these.
QString whyNoMendHere(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (const QString note = UnwritableNote(folder); !note.isEmpty()) return note;
    if (const QString note = UnwritableNote(path); !note.isEmpty()) return note;
    return DiskFullNote(folder, QFileInfo(path).size() + (1 << 20));
}
}  // namespace

WorkDatabaseVerdict JudgeWorkDatabase(const QString& path, bool journalSetAside)
{
    WorkDatabaseVerdict v;
    // Another user's journal this user may not read is neither played nor set aside: the file
    // stays shut, whatever the rest of it holds, until its maker's opening plays it.
    v.journalMaker = db::makerOfAJournalNotToBeRead(path);
    if (!v.journalMaker.isEmpty()) {
        v.state = DatabaseFileState::Unreadable;
        return v;
    }
    // A journal beside it is played by this opening (a transaction on it stopped, whoever stopped
    // it): the file is then read whole, and judged against the note as the rollback left it.
    const bool journal = QFileInfo(path + QStringLiteral("-journal")).exists() || journalSetAside;
    v.left = journal ? LeftWholeState::NotNoted : FileLeftWholeState(path);
    // The note vouches only for what the check behind it saw: an earlier build's, the pages alone.
    const bool vouched = v.left == LeftWholeState::AsLeft && LeftWholeNoteSawIndexes(path);
    v.state = CheckDatabaseFile(path, &v.detail, journal || !vouched);
    if (journal) v.left = FileLeftWholeState(path);
    if (v.state != DatabaseFileState::IndexesDamaged) return v;
    // Indexes that disagree with their tables lose no row: made again from the tables, before
    // anything reads through them or writes into the file. A file they cannot be made again for
    // (a key its table holds twice) is damaged; one another program took meanwhile is in use.
    v.indexFault = true;
    QString failed;
    v.mended = MendDatabaseIndexes(path, &failed);
    if (v.mended.isEmpty()) {
        v.unmendable = whyNoMendHere(path);
        if (!v.unmendable.isEmpty()) {
            // Read as it is: its tables, the indexes made again from them in memory, read whole.
            db::readThroughMendedImage(path);
            QString inMemory;
            if (CheckDatabaseFile(path, &inMemory) == DatabaseFileState::Readable) return v;
            db::readThroughMendedImage(path, false);
            v.unmendable.clear();
            v.state = DatabaseFileState::Damaged;
            v.detail = inMemory;
            return v;
        }
    }
    v.state = CheckDatabaseFile(path, &v.detail);
    if (v.mended.isEmpty() && v.state == DatabaseFileState::IndexesDamaged) {
        v.state = DatabaseFileState::Damaged;
        if (!failed.isEmpty()) v.detail = failed;
    }
    return v;
}

QString JournalNotToBeReadText(const QString& path, const QString& maker, const QString& what)
{
    const QFileInfo fi(path);
    return QStringLiteral("「%1」を開けません。\n"
                          "「%2」の保存が途中で強制終了され、その記録「%3」がフォルダー「%4」に残っていますが、"
                          "このユーザーにはそれを読む権限がありません。\n"
                          "「%2」が%5を一度開くと（または「%3」にグループの読み書きの権限を与えると）開けるようになります。"
                          "データは失われていません。")
        .arg(fi.fileName(), maker, fi.fileName() + QStringLiteral("-journal"), QDir::toNativeSeparators(fi.absolutePath()), what);
}

QString JudgeWorkFilesBeforeWriting(const QString& folder, QStringList* mended)
{
    const QDir dir(folder);
    // The databases the tools write (the album files they keep, never write).
    QStringList names = FolderFileNames(folder, IsWorkDatabaseName);
    names.sort();
    QStringList refused;
    for (const QString& name : std::as_const(names)) {
        const QString path = dir.filePath(name);
        if (!QFileInfo(path).isFile() || QFileInfo(path).isSymLink()) continue;
        const WorkDatabaseVerdict v = JudgeWorkDatabase(path);
        if (!v.mended.isEmpty() && mended) *mended << v.mended;
        if (v.state == DatabaseFileState::Readable) continue;
        if (!v.journalMaker.isEmpty()) {
            refused << JournalNotToBeReadText(path, v.journalMaker, QStringLiteral("この工事")).replace(u'\n', u' ');
            continue;
        }
        if (!v.unmendable.isEmpty()) {
            refused << QStringLiteral("「%1」の索引が表と食い違っています（表の行はそろっています）。%2そのため索引を作り直せず、このファイルには書き込みません。")
                           .arg(name, v.unmendable);
            continue;
        }
        refused << QStringLiteral("「%1」を読み込めません。").arg(name) + DatabaseFileReason(v.state, v.detail);
    }
    return refused.join(u' ');
}

bool PutBackDatabaseCopy(const QString& path, const QString& copy)
{
    QString aside = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n) aside = path + QStringLiteral(".damaged%1").arg(n);
    const QString staged = path + QStringLiteral(".restoring");
    QFile::remove(staged);
    if (!QFile::copy(copy, staged)) return false;
    // The file put back keeps the mode and group of the one it replaces (a shared folder's group
    // goes on writing it); in place of none, as a new file is made.
    QFile(staged).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    db::keepModeAndGroup(staged, path);
    // What stands there (a damaged file, a folder, a pipe, a link whose file is gone) is kept
    // under the other name; a file that is gone leaves nothing to keep.
    struct stat st;
    const bool present = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    if (present && ::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0) {
        QFile::remove(staged);
        return false;
    }
    // The journal belongs to the damaged file; played on the copy it would damage that too.
    const QString journal = path + QStringLiteral("-journal");
    if (QFileInfo::exists(journal)) QFile::rename(journal, aside + QStringLiteral("-journal"));
    if (!QFile::rename(staged, path)) {
        if (present) ::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData());
        QFile::remove(staged);
        return false;
    }
    return true;
}

void RecoverStoppedCompactions(const QString& folder)
{
    // The names the program compacts: the work's databases and its album files.
    static const QRegularExpression workFile(QStringLiteral(R"(^(.+\.(mdb|ZAZOREDOZI|PA\d{3}))\.(ORG|NEW|compacting)$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QSet<QString> bases;  // ".ORG", ".NEW" and the record of one file are one repair
    const QDir dir(folder);
    // Read by name from the folder: it holds every photo of the work, and this runs at each opening.
    const auto stopped = [](const QString& n) {
        return (n.endsWith(QLatin1String(".ORG"), Qt::CaseInsensitive) || n.endsWith(QLatin1String(".NEW"), Qt::CaseInsensitive) ||
                n.endsWith(QLatin1String(".compacting"))) &&
               workFile.match(n).hasMatch();
    };
    for (const QString& name : FolderFileNames(folder, stopped, true))
        bases.insert(workFile.match(name).captured(1));
    // The files put back are this program's own, but no longer those the note names.
    if (!bases.isEmpty()) ForgetFilesLeftWhole(folder);
    for (const QString& base : std::as_const(bases)) {
        try {
            db::recoverCompaction(dir.filePath(base));
        } catch (...) {
        }
    }
}

QStringList RemoveLeftWriterTemporaries(const QString& folder)
{
    static const QRegularExpression left(QStringLiteral(R"(^(.+\.(mdb|ZAZOREDOZI|PA\d{3}|dat|pex|RTF))\.([A-Za-z0-9]{6})$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList removed;
    const QDir dir(folder);
    const auto isRegular = [](const QString& path) {
        struct stat st;
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
    };
    // The pattern is tried only on a name that ends in a dot and six characters: the folder
    // holds every photo of the work.
    const auto candidate = [](const QString& n) { return n.size() > 7 && n.at(n.size() - 7) == QLatin1Char('.') && left.match(n).hasMatch(); };
    for (const QString& name : FolderFileNames(folder, candidate, true)) {
        const QRegularExpressionMatch m = left.match(name);
        // Only what the writers marked as theirs: a user's file of a like name stays, a copy
        // of a committed file too (none bears the mark).
        const QString base = dir.filePath(m.captured(1));
        if (!isRegular(base) || !IsWholeFileWritersTemporary(dir.filePath(name))) continue;
        if (QFile::remove(dir.filePath(name))) removed << name;
    }
    return removed;
}
