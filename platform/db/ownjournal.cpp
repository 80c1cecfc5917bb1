#include "ownjournal.h"
#include "filelayer.h"
#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db::detail {
namespace {

constexpr unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr qint64 kJournalHeader = 28;
constexpr qint64 kDatabaseHeader = 100;  // magic, record count, nonce, original size, sector and page size
constexpr quint32 kLockingByte = 0x40000000;
constexpr qint64 kIdentityAt = 68;  // the header's application id
// The parts of a database header that no transaction on the rows changes: the format and page
// size, the schema format, the cache size, the vacuum settings, the encoding, the identity and
// the reserved bytes (not the counters, sizes, free list, schema cookie or user version).
constexpr std::pair<int, int> kUnchangedByTransactions[] = {{0, 24}, {44, 60}, {64, 92}};

quint32 be32(const unsigned char* p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]); }

bool powerOfTwoIn(quint32 v, quint32 low, quint32 high) { return v >= low && v <= high && (v & (v - 1)) == 0; }

// A regular file opened for reading: no link followed, no pipe waited on; -1 otherwise.
int openRegular(const QByteArray& path, qint64* size)
{
    struct stat st {};
    const int fd = OpenRegularFileDescriptor(QFile::decodeName(path), &st);
    if (fd >= 0) *size = qint64(st.st_size);
    return fd;
}

bool readAt(int fd, unsigned char* into, qint64 size, qint64 at)
{
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, into + got, std::size_t(size - got), at + got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += n;
    }
    return true;
}

// The page size a database header gives (1 stands for 65536).
quint32 pageSizeOf(const unsigned char* header)
{
    const quint32 v = quint32(header[16]) << 8 | header[17];
    return v == 1 ? 65536 : v;
}

// The file's size in pages as its first page says it; 0 where the engine would not trust the
// field (written by a writer that did not keep it, told by the counter it was written with).
quint32 pagesInHeader(const unsigned char* first) { return be32(first + 92) == be32(first + 24) ? be32(first + 28) : 0; }

quint32 checksumOf(quint32 nonce, const unsigned char* page, quint32 pageSize)
{
    quint32 sum = nonce;
    for (int i = int(pageSize) - 200; i > 0; i -= 200) sum += page[i];
    return sum;
}

// What a journal holds, read as the engine plays it: its segments in order, each record's page
// until the first that the engine would stop at (a torn record, a wrong checksum, page 0).
struct JournalRecord {
    quint32 page;
    qint64 at;    // where its image begins
    int segment;  // which of the journal's segments holds it, from 0
};
struct JournalPages {
    quint32 originalPages = 0;
    quint32 pageSize = 0;
    std::vector<JournalRecord> records;
    std::vector<unsigned char> firstPage;  // the image of page 1, when held
};

bool readJournal(int fd, qint64 size, JournalPages* out)
{
    unsigned char head[kJournalHeader];
    if (!readAt(fd, head, kJournalHeader, 0) || std::memcmp(head, kMagic, 8) != 0) return false;
    const quint32 sector = be32(head + 20);
    out->originalPages = be32(head + 16);
    out->pageSize = be32(head + 24);
    if (!powerOfTwoIn(sector, 32, 65536) || !powerOfTwoIn(out->pageSize, 512, 65536)) return false;
    const qint64 recordSize = 8 + qint64(out->pageSize);
    const quint32 lockingPage = kLockingByte / out->pageSize + 1;
    std::vector<unsigned char> record(static_cast<std::size_t>(recordSize));
    int segment = 0;
    for (qint64 at = 0; at + kJournalHeader <= size; ++segment) {
        if (at > 0 && (!readAt(fd, head, kJournalHeader, at) || std::memcmp(head, kMagic, 8) != 0)) break;
        qint64 count = be32(head + 8);
        // Written without syncs: the records run to the journal's end.
        if (count == 0xffffffff) count = at == 0 ? (size - sector) / recordSize : 0;
        qint64 from = at + sector;
        for (qint64 i = 0; i < count; ++i, from += recordSize) {
            if (from + recordSize > size || !readAt(fd, record.data(), recordSize, from)) return true;
            const quint32 page = be32(record.data());
            if (page == 0 || page == lockingPage || be32(record.data() + 4 + out->pageSize) != checksumOf(be32(head + 12), record.data() + 4, out->pageSize))
                return true;
            out->records.push_back({page, from + 4, segment});
            if (page == 1 && out->firstPage.empty()) out->firstPage.assign(record.begin() + 4, record.end() - 4);
        }
        const qint64 next = (from + sector - 1) / sector * sector;
        if (next <= at) break;
        at = next;
    }
    return true;
}

// Whether the pages a journal holds (page 1 aside) tell that its transaction ran on this file.
// Either each stands in the file as the journal holds it (nothing of the transaction written), or
// the file holds them as the writer's own spills leave them: a writer writes a page into the file
// before its commit only once the journal holding it is synced, and each sync closes a segment
// of the journal for a page about to be written. So every segment holds a page that the file no
// longer holds as the journal does; only the first may have been closed for a page beyond the
// original end (the file grew), and the last for the commit once page 1 is held. Another copy's
// journal differs from this file only where that copy's file and this one parted, not segment by
// segment as its writer wrote. A page the writer wrote back as it was tells nothing either way:
// the engine does so with the empty page of a table or index holding no rows that a statement
// empties (its header set anew to what it was), so a segment holding such a page, standing, may
// have been closed for it.
// What the judgement finds: the journal's, not the journal's, or not told by the pages (a
// segment without a page that differs: another copy's pages, or another page its writer
// journaled and wrote back unchanged, which the file holds as the journal does).
enum class Verdict { Not, Own, Untold };

// Whether a page (not the first) is an empty leaf of a table or an index.
bool emptyLeaf(const unsigned char* page) { return (page[0] == 0x0d || page[0] == 0x0a) && page[3] == 0 && page[4] == 0; }

Verdict pagesTellOfTheFile(const JournalPages& j, int journal, int file, qint64 filePages, bool commitHeld)
{
    std::vector<unsigned char> page(j.pageSize), held(j.pageSize);
    bool allStand = true;
    bool everySegmentWritten = true;
    int segment = -1;
    bool written = true;
    const int last = j.records.empty() ? 0 : j.records.back().segment;
    const auto closeSegment = [&] {
        if (segment < 0 || written) return;
        if (segment == 0 && filePages > qint64(j.originalPages)) return;
        if (segment == last && commitHeld) return;
        everySegmentWritten = false;
    };
    for (const JournalRecord& r : j.records) {
        if (r.segment != segment) {
            closeSegment();
            segment = r.segment;
            written = false;
        }
        if (r.page == 1) continue;
        // A page beyond the file's end (or one that does not read) tells nothing of a spill.
        if (r.page > filePages || !readAt(file, page.data(), j.pageSize, qint64(r.page - 1) * j.pageSize) ||
            !readAt(journal, held.data(), j.pageSize, r.at)) {
            allStand = false;
            continue;
        }
        if (page != held) {
            allStand = false;
            written = true;
        } else if (emptyLeaf(held.data())) {
            written = true;
        }
    }
    closeSegment();
    return allStand || everySegmentWritten ? Verdict::Own : Verdict::Untold;
}

// Whether the journal is one of a transaction on the file as it stands. A transaction's journal
// holds each page as it was before the transaction wrote it; the engine writes the file's first
// page first when it commits, with its change counter one above the one it began with, and
// never before (a page spilled early is any other: the engine keeps page 1 in its cache all
// through a transaction). So: the first page as the journal holds it either still stands in the
// file (nothing of the commit written yet: the other pages tell it, above, unless pages beyond
// the original end show that pages were spilled early), or the file's first page is its
// successor. A journal that does not hold the first page began on the file as its first page
// stands now: the original size it gives is the file's, and its other pages tell it.
Verdict ofTheFile(int journal, qint64 journalSize, int file, qint64 fileSize)
{
    JournalPages j;
    if (!readJournal(journal, journalSize, &j)) return Verdict::Not;
    std::vector<unsigned char> first(j.pageSize);
    if (fileSize < qint64(j.pageSize) || !readAt(file, first.data(), j.pageSize, 0)) return Verdict::Not;
    if (std::memcmp(first.data(), "SQLite format 3", 16) != 0 || pageSizeOf(first.data()) != j.pageSize) return Verdict::Not;
    const qint64 filePages = fileSize / j.pageSize;
    if (j.firstPage.empty()) {
        const quint32 pages = pagesInHeader(first.data());
        if ((pages != 0 && pages != j.originalPages) || filePages < qint64(j.originalPages)) return Verdict::Not;
        return pagesTellOfTheFile(j, journal, file, filePages, false);
    }
    const unsigned char* image = j.firstPage.data();
    if (std::memcmp(image, "SQLite format 3", 16) != 0 || pageSizeOf(image) != j.pageSize) return Verdict::Not;
    if (const quint32 pages = pagesInHeader(image); pages != 0 && pages != j.originalPages) return Verdict::Not;
    if (j.firstPage == first) {
        if (filePages > qint64(j.originalPages)) return Verdict::Own;
        return pagesTellOfTheFile(j, journal, file, filePages, true);
    }
    // The commit wrote the file's first page: what no transaction changes there (the format,
    // the page size, the encoding, the file's identity) is the journal's, and the counter its
    // successor.
    for (const auto& [from, to] : kUnchangedByTransactions)
        if (std::memcmp(first.data() + from, image + from, std::size_t(to - from)) != 0) return Verdict::Not;
    const quint32 counter = be32(image + 24) + 1;
    return be32(first.data() + 24) == counter && be32(first.data() + 92) == counter ? Verdict::Own : Verdict::Not;
}

// Where a journal names its super-journal, read as the engine reads it: at its end the record
// page number, the name, its length, its checksum and the magic.
struct SuperJournalName {
    QByteArray name;  // up to its first zero byte; empty when none
    qint64 at = 0;    // where the name's bytes begin
    quint32 length = 0;
};

SuperJournalName superJournalOf(int fd, qint64 size)
{
    SuperJournalName none;
    unsigned char head[kJournalHeader];
    unsigned char tail[16];
    if (size < kJournalHeader + 20 || !readAt(fd, head, kJournalHeader, 0) || std::memcmp(head, kMagic, 8) != 0) return none;
    const quint32 pageSize = be32(head + 24);
    if (!powerOfTwoIn(pageSize, 512, 65536) || !readAt(fd, tail, 16, size - 16) || std::memcmp(tail + 8, kMagic, 8) != 0) return none;
    const quint32 length = be32(tail);
    if (length == 0 || length > 4096 || qint64(length) + 20 > size - kJournalHeader) return none;
    const qint64 at = size - 16 - qint64(length);
    unsigned char page[4];
    if (!readAt(fd, page, 4, at - 4) || be32(page) != kLockingByte / pageSize + 1) return none;
    QByteArray name(qsizetype(length), '\0');
    if (!readAt(fd, reinterpret_cast<unsigned char*>(name.data()), length, at)) return none;
    // The engine sums the name's bytes as its char is.
    quint32 sum = 0;
    for (const char c : std::as_const(name)) sum += quint32(int(c));
    if (sum != be32(tail + 4)) return none;
    if (const qsizetype end = name.indexOf('\0'); end >= 0) name.truncate(end);
    return {name, at, length};
}

// The names a super-journal holds (each journal of the transaction, zero-ended).
QList<QByteArray> namesIn(const QString& superJournal)
{
    struct stat st {};
    const int fd = OpenRegularFileDescriptor(superJournal, &st);
    if (fd < 0) return {};
    QList<QByteArray> names;
    if (st.st_size > 0 && st.st_size <= (1 << 20)) {
        QByteArray bytes(qsizetype(st.st_size), '\0');
        if (readAt(fd, reinterpret_cast<unsigned char*>(bytes.data()), st.st_size, 0)) names = bytes.split('\0');
    }
    ::close(fd);
    return names;
}

// The folder path and its parents, nearest first, up to levels of them.
QStringList foldersUp(QString folder, int levels)
{
    QStringList up;
    for (int i = 0; i <= levels && !folder.isEmpty(); ++i) {
        up << folder;
        if (folder == QLatin1String("/")) break;
        folder = QFileInfo(folder).path();
    }
    return up;
}

// The super-journal beside the work that stands where the one named stood, the work's folder
// taken to another path: the same name at the same place relative to the journal, and listing the
// journal at its old place. Empty when there is none.
QString movedSuperJournal(const QString& journalPath, const QString& oldPath)
{
    const QStringList oldRoots = foldersUp(QFileInfo(oldPath).path(), 4);
    QStringList journalForms{QFileInfo(journalPath).absoluteFilePath()};
    const QString canonicalFolder = QFileInfo(QFileInfo(journalPath).absolutePath()).canonicalFilePath();
    if (!canonicalFolder.isEmpty()) journalForms << QDir(canonicalFolder).filePath(QFileInfo(journalPath).fileName());
    journalForms.removeDuplicates();
    for (const QString& journal : std::as_const(journalForms)) {
        for (const QString& newRoot : foldersUp(QFileInfo(journal).path(), 4)) {
            const QString below = QDir(newRoot).relativeFilePath(journal);
            for (const QString& oldRoot : oldRoots) {
                const QString candidate = QDir::cleanPath(QDir(newRoot).filePath(QDir(oldRoot).relativeFilePath(oldPath)));
                if (candidate == oldPath) continue;
                struct stat st;
                if (::lstat(QFile::encodeName(candidate).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
                const QByteArray oldJournal = QFile::encodeName(QDir::cleanPath(QDir(oldRoot).filePath(below)));
                if (namesIn(candidate).contains(oldJournal)) return candidate;
            }
        }
    }
    return {};
}

// What the engine's whole check says of a database file: true when whole.
bool wholeByTheEngine(const QString& path)
{
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    bool whole = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, fileLayerName()) == SQLITE_OK &&
        sqlite3_prepare_v2(h, "PRAGMA integrity_check(1)", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        whole = std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
    sqlite3_finalize(st);
    sqlite3_close(h);
    return whole;
}

// Copies what fd holds into path; false when it could not.
bool copyInto(int fd, qint64 size, const QString& path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    std::vector<unsigned char> chunk(1 << 20);
    for (qint64 at = 0; at < size;) {
        const qint64 n = qMin<qint64>(qint64(chunk.size()), size - at);
        if (!readAt(fd, chunk.data(), n, at) || out.write(reinterpret_cast<const char*>(chunk.data()), n) != n) return false;
        at += n;
    }
    return out.flush();
}

// Where the pages do not tell, the engine does, on a copy of each in a folder of this process's
// own: the journal is the file's where the file as it stands is not whole (a transaction's pages
// written into it) and the journal played into it makes it whole. A file whole as it stands keeps
// what it holds; another copy's journal played into it would take its saved pages back.
bool playingMakesItWhole(int journal, qint64 journalSize, int file, qint64 fileSize)
{
    const QTemporaryDir folder;
    if (!folder.isValid()) return false;
    const QString copy = folder.filePath(QStringLiteral("trial.db"));
    if (!copyInto(file, fileSize, copy) || wholeByTheEngine(copy)) return false;
    const QString copiedJournal = copy + QStringLiteral("-journal");
    if (!copyInto(journal, journalSize, copiedJournal)) return false;
    // The copy names no super-journal: the trial reads and deletes nothing outside its folder.
    const int fd = ::open(QFile::encodeName(copiedJournal).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const SuperJournalName super = superJournalOf(fd, journalSize);
    const std::vector<char> zeros(super.length + 4, 0);
    const bool freed = super.name.isEmpty() || (::pwrite(fd, zeros.data(), super.length, super.at) == ssize_t(super.length) &&
                                                ::pwrite(fd, zeros.data(), 4, super.at + super.length + 4) == 4);
    ::close(fd);
    return freed && wholeByTheEngine(copy) && !QFileInfo::exists(copiedJournal);
}

}  // namespace

bool releaseFromMovedSuperJournal(const QString& databasePath)
{
    const QString journalPath = databasePath + QStringLiteral("-journal");
    const int fd = ::open(QFile::encodeName(journalPath).constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st;
    bool released = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const SuperJournalName super = superJournalOf(fd, qint64(st.st_size));
        struct stat there;
        // A super-journal that stands where it was named decides as the engine reads it.
        if (!super.name.isEmpty() && ::lstat(super.name.constData(), &there) != 0 && (errno == ENOENT || errno == ENOTDIR) &&
            !movedSuperJournal(journalPath, QFile::decodeName(super.name)).isEmpty()) {
            // The transaction never reached its commit point (its super-journal stands): its
            // journal names none from now on, and is played as one of the file alone. A write
            // torn here leaves a name the engine's checksum refuses, with the same effect.
            const std::vector<char> zeros(super.length + 4, 0);
            released = ::pwrite(fd, zeros.data(), super.length, super.at) == ssize_t(super.length) &&
                       ::pwrite(fd, zeros.data(), 4, super.at + super.length + 4) == 4 && ::fsync(fd) == 0;
        }
    }
    ::close(fd);
    return released;
}

bool giveFileIdentity(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st;
    unsigned char header[16] = {};
    bool done = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kDatabaseHeader && readAt(fd, header, 16, 0) &&
                std::memcmp(header, "SQLite format 3", 16) == 0;
    if (done) {
        quint32 id = 0;
        while (id == 0) id = QRandomGenerator::system()->generate();
        const unsigned char bytes[4] = {uchar(id >> 24), uchar(id >> 16), uchar(id >> 8), uchar(id)};
        done = ::pwrite(fd, bytes, 4, kIdentityAt) == 4;
    }
    ::close(fd);
    return done;
}

JournalLook lookAtJournal(const QString& databasePath) { return lookAtJournal(databasePath, databasePath + QStringLiteral("-journal")); }

JournalLook lookAtJournal(const QString& databasePath, const QString& journalName)
{
    const QByteArray journalPath = QFile::encodeName(journalName);
    struct stat st;
    if (::lstat(journalPath.constData(), &st) != 0) return JournalLook::None;
    if (!S_ISREG(st.st_mode)) return JournalLook::NotAFile;
    qint64 journalSize = 0;
    const int journal = openRegular(journalPath, &journalSize);
    if (journal < 0) return errno == EACCES || errno == EPERM ? JournalLook::NotToBeRead : JournalLook::NotAFile;
    unsigned char first = 0;
    // The engine takes a journal whose first byte is zero for none.
    if (journalSize == 0 || !readAt(journal, &first, 1, 0) || first == 0) {
        ::close(journal);
        return JournalLook::Idle;
    }
    qint64 fileSize = 0;
    const int file = openRegular(QFile::encodeName(databasePath), &fileSize);
    bool own = false;
    if (file >= 0) {
        const Verdict verdict = ofTheFile(journal, journalSize, file, fileSize);
        own = verdict == Verdict::Own || (verdict == Verdict::Untold && playingMakesItWhole(journal, journalSize, file, fileSize));
    }
    if (file >= 0) ::close(file);
    ::close(journal);
    return own ? JournalLook::OfTheFile : JournalLook::Foreign;
}

}  // namespace db::detail
