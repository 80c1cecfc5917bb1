// Layout: what was kept aside in "User/未送信" when a save could not go to the server (layouts,
// header entries, pictures, deletions), judged off the window thread, and taking it back into the
// library.
#include "layout.h"

#include "database.h"
#include "dberror.h"
#include "layoutquorlan.h"
#include "recordset.h"
#include "tabledef.h"
#include "layoututil.h"
#include "messagebox.h"
#include "picturestates.h"
#include "regularfile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QCursor>
#include <QGuiApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <cstdio>

Q_DECLARE_LOGGING_CATEGORY(lcLayout)

namespace {
const QString kCode = QStringLiteral("レイアウトコード");
const QString kSizeCode = QStringLiteral("サイズコード");
const QString kSizes = QStringLiteral("サイズ");
const QString kFileName = QStringLiteral("ファイル名");
const QString kGroup = QStringLiteral("グループ№");
const QString kLayouts = QStringLiteral("レイアウト");
const QString kLayoutName = QStringLiteral("レイアウト名");
const QString kHeaderLibrary = QStringLiteral("ヘッダーライブラリ");
const QString kHeaderName = QStringLiteral("ヘッダー名");

// Where a picture's take-back does its work: beside the pictures' folder, never sent.
const QString kTakeBackFolder = QStringLiteral("STPIC.takeback");

QString keptFolder() { return QDir(LayoutQuorlan().GetUserFolder()).filePath(QStringLiteral("未送信")); }

struct Row {
    QStringList columns;
    QVariantList values;
};

std::vector<Row> rowsOf(db::Database& file, const QString& table, const QString& column, const QVariant& key)
{
    std::vector<Row> rows;
    const db::TableDef def = file.tableDef(table);
    auto rs = file.openRecordset(QStringLiteral("SELECT * FROM [%1] WHERE [%2] = ?").arg(table, column), db::RecordsetType::Snapshot, 0, {key});
    for (; !rs->isEOF(); rs->moveNext()) {
        Row r;
        for (const db::FieldInfo& f : def.fields()) {
            r.columns << f.name;
            r.values << rs->value(f.name);
        }
        rows.push_back(r);
    }
    return rows;
}

// The row into table with the columns the table has (def, its definition: a kept copy may be of
// an older form).
void insertRow(db::Database& library, const QString& table, const db::TableDef& def, const Row& row)
{
    QStringList names;
    QVariantList values;
    for (int i = 0; i < row.columns.size(); ++i)
        if (def.fieldIndex(row.columns[i]) >= 0) {
            names << QLatin1Char('[') + row.columns[i] + QLatin1Char(']');
            values << row.values[i];
        }
    library.execute(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                        .arg(table, names.join(QLatin1Char(',')), QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                    values);
}

// The tables of a file whose rows belong to an entry of the kind (they hold its key), by name.
QStringList tablesWith(db::Database& file, const QString& column)
{
    QStringList out;
    for (const QString& t : file.tableNames())
        if (file.tableDef(t).fieldIndex(column) >= 0) out << t;
    out.sort();
    return out;
}

}  // namespace

// Named, not anonymous: the kept sets' cache, a type of the program, holds them.
namespace layoutkept {
// The user layouts and the user headers of a file: by key, the name, what they are apart from the
// key (a digest of their rows: equal digests are the same entry) and the pictures their rows
// name (file names, case folded). Read table by table, each once.
struct Entry {
    QString name;
    QByteArray print;
    QSet<QString> pictures;
    QString id;  // its identity (entryIds), where known
};
struct FileEntries {
    QMap<qint32, Entry> layouts, headers;
    // Of a set's origin: the pictures this computer changed, each as the library had it then
    // (its noted state, "-" when it had none); nullopt when the set did not note them.
    std::optional<PictureStates> pictures;
    // The set notes what was answered (a set of an earlier build that kept a copy of the library
    // noted no take-back: one may have been taken back, and deleted since).
    bool answersKnown = true;
    // Of a set's origin: the pictures the entries deleted here name (case folded), each as its
    // file was when the set was kept (its digest, "-" for no file there).
    QMap<QString, QString> deletedPictures;
};
}  // namespace layoutkept

namespace {
using layoutkept::Entry;
using layoutkept::FileEntries;

// A read given up because the program goes on without it (its end, a new start of the sweep).
struct Stopped {};
FileEntries readEntries(db::Database& file, const std::atomic<bool>* stop = nullptr)
{
    auto check = [stop] {
        if (stop && stop->load(std::memory_order_relaxed)) throw Stopped{};
    };
    FileEntries out;
    for (const bool headers : {false, true}) {
        const QString column = headers ? kGroup : kCode;
        const QString main = file.findTable(headers ? kHeaderLibrary : kLayouts);
        QMap<qint32, Entry>& entries = headers ? out.headers : out.layouts;
        if (main.isEmpty()) continue;
        {
            auto rs = file.openRecordset(QStringLiteral("SELECT [%1], [%2] FROM [%3]").arg(column, headers ? kHeaderName : kLayoutName, main),
                                         db::RecordsetType::Snapshot);
            for (; !rs->isEOF(); rs->moveNext()) {
                check();
                const qint32 key = rs->value(0).toInt();
                if (!headers && key < layoutdb::kFirstUserCode) continue;
                entries[key].name = rs->value(1).toString();
            }
        }
        QMap<qint32, QStringList> texts;  // per key: "table:rows" for each table holding rows of it
        for (const QString& t : tablesWith(file, column)) {
            const db::TableDef def = file.tableDef(t);
            const int fileName = def.fieldIndex(kFileName);
            QMap<qint32, QStringList> rows;
            // The columns by place, as the definition names them.
            QStringList names;
            for (const db::FieldInfo& f : def.fields()) names << QLatin1Char('[') + f.name + QLatin1Char(']');
            auto rs = file.openRecordset(QStringLiteral("SELECT %1 FROM [%2]").arg(names.join(QLatin1Char(',')), t), db::RecordsetType::Snapshot);
            const int keyAt = def.fieldIndex(column);
            for (; !rs->isEOF(); rs->moveNext()) {
                check();
                const qint32 key = rs->value(keyAt).toInt();
                const auto e = entries.find(key);
                if (e == entries.end()) continue;
                QStringList cells;
                for (int i = 0; i < def.fields().size(); ++i) {
                    const db::FieldInfo& f = def.fields().at(i);
                    const QVariant v = rs->value(i);
                    // A column without a value is the same as no such column (a copy of an older form).
                    if (f.name != column && !v.isNull()) cells << f.name + QLatin1Char('=') + v.toString();
                    if (i == fileName && !v.toString().trimmed().isEmpty())
                        e->pictures.insert(v.toString().trimmed().replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1).toCaseFolded());
                }
                rows[key] << cells.join(QChar(0x1f));
            }
            for (auto it = rows.begin(); it != rows.end(); ++it) {
                it->sort();
                texts[it.key()] << t.toCaseFolded() + QLatin1Char(':') + it->join(QChar(0x1e));
            }
        }
        for (auto it = entries.begin(); it != entries.end(); ++it)
            it->print = QCryptographicHash::hash(texts.value(it.key()).join(QChar(0x1d)).toUtf8(), QCryptographicHash::Sha1).toHex();
    }
    return out;
}

// The digest of one entry (readEntries' print of it), read by its key alone: empty when the file
// holds no such entry.
QByteArray printOf(db::Database& file, bool headers, qint32 key)
{
    const QString column = headers ? kGroup : kCode;
    const QString main = file.findTable(headers ? kHeaderLibrary : kLayouts);
    if (main.isEmpty() ||
        file.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE [%2] = ?").arg(main, column), {key}).toInt() == 0)
        return {};
    QStringList texts;
    for (const QString& t : tablesWith(file, column)) {
        const db::TableDef def = file.tableDef(t);
        QStringList names;
        for (const db::FieldInfo& f : def.fields()) names << QLatin1Char('[') + f.name + QLatin1Char(']');
        auto rs = file.openRecordset(QStringLiteral("SELECT %1 FROM [%2] WHERE [%3] = ?").arg(names.join(QLatin1Char(',')), t, column),
                                     db::RecordsetType::Snapshot, 0, {key});
        QStringList rows;
        for (; !rs->isEOF(); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < def.fields().size(); ++i) {
                const db::FieldInfo& f = def.fields().at(i);
                const QVariant v = rs->value(i);
                if (f.name != column && !v.isNull()) cells << f.name + QLatin1Char('=') + v.toString();
            }
            rows << cells.join(QChar(0x1f));
        }
        if (rows.isEmpty()) continue;
        rows.sort();
        texts << t.toCaseFolded() + QLatin1Char(':') + rows.join(QChar(0x1e));
    }
    return QCryptographicHash::hash(texts.join(QChar(0x1d)).toUtf8(), QCryptographicHash::Sha1).toHex();
}

QByteArray fileDigest(const QString& path);

// Each layout's and header entry's identity, kept beside the library where its file has no room
// for it ("<library>.ids", the note form): "L <code>" and "H <group>" to "<identity> <digest of
// its rows>", and "D" to the digest of the library file it describes (a note of another state of
// the file, left by a build or a tool that does not keep it, describes nothing). It goes to the
// server with the library and comes back with it: an entry keeps its identity while it stays as
// it is under its key; one deleted and made again, even with the same rows, has another.
QString idsNote(const QString& library) { return library + QStringLiteral(".ids"); }
struct EntryIds {
    QMap<qint32, QString> layouts, headers;
};
// The identities the note beside `library` gives the library as it stands; nullopt when it
// describes another state of the file (or there is none).
std::optional<EntryIds> readEntryIds(const QString& library, const QString& note)
{
    QByteArray text;
    if (!ReadLibraryFile(note, &text)) return std::nullopt;
    const PictureStates lines = ParsePictureStates(text);
    const QByteArray digest = fileDigest(library);
    if (digest.isEmpty() || lines.value(QStringLiteral("D")).toLatin1() != digest) return std::nullopt;
    EntryIds ids;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        const QString kind = it.key().section(QLatin1Char(' '), 0, 0);
        bool number = false;
        const qint32 key = it.key().section(QLatin1Char(' '), 1).toInt(&number);
        if (!number || (kind != QLatin1String("L") && kind != QLatin1String("H"))) continue;
        (kind == QLatin1String("H") ? ids.headers : ids.layouts).insert(key, it.value().section(QLatin1Char(' '), 0, 0));
    }
    return ids;
}

// What a set notes of the library it was kept from (as it came from the server before its save):
// per layout ("L <code>") and header ("H <group>") its digest and name, in the note form of the
// library's pictures. The library itself is not copied again.
QString originNote(const QString& library) { return library + QStringLiteral(".prints"); }
bool writeOriginNote(const FileEntries& e, const std::optional<PictureStates>& pictures, const QString& path)
{
    PictureStates lines;
    for (auto it = e.deletedPictures.cbegin(); it != e.deletedPictures.cend(); ++it) lines.insert(QStringLiteral("G ") + it.key(), it.value());
    if (pictures) {
        lines.insert(QStringLiteral("V"), QStringLiteral("2"));
        for (auto it = pictures->cbegin(); it != pictures->cend(); ++it) lines.insert(QStringLiteral("P ") + it.key(), it.value());
    }
    for (const bool headers : {false, true}) {
        const QMap<qint32, Entry>& entries = headers ? e.headers : e.layouts;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            lines.insert(QString::fromLatin1(headers ? "H " : "L ") + QString::number(it.key()),
                         QString::fromLatin1(it->print) + QLatin1Char('\t') + it->name);
            if (!it->id.isEmpty()) lines.insert(QString::fromLatin1(headers ? "IH " : "IL ") + QString::number(it.key()), it->id);
        }
    }
    return WriteLibraryFile(path, PictureStatesText(lines));
}
std::optional<FileEntries> readOrigin(const QString& library, const std::atomic<bool>* stop)
{
    if (QFileInfo(originNote(library)).exists()) {
        QByteArray text;
        if (!ReadLibraryFile(originNote(library), &text)) return std::nullopt;
        FileEntries e;
        const PictureStates lines = ParsePictureStates(text);
        if (lines.value(QStringLiteral("V")) == QLatin1String("2")) e.pictures.emplace();
        for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
            const QString kind = it.key().section(QLatin1Char(' '), 0, 0);
            if (kind == QLatin1String("P") && e.pictures) {
                e.pictures->insert(it.key().section(QLatin1Char(' '), 1), it.value());
                continue;
            }
            if (kind == QLatin1String("G")) {
                e.deletedPictures.insert(it.key().section(QLatin1Char(' '), 1), it.value());
                continue;
            }
            bool number = false;
            const qint32 key = it.key().section(QLatin1Char(' '), 1).toInt(&number);
            if (number && (kind == QLatin1String("IL") || kind == QLatin1String("IH"))) {
                (kind == QLatin1String("IH") ? e.headers : e.layouts)[key].id = it.value();
                continue;
            }
            if (!number || (kind != QLatin1String("L") && kind != QLatin1String("H"))) continue;
            Entry& entry = (kind == QLatin1String("H") ? e.headers : e.layouts)[key];
            entry.print = it.value().section(QLatin1Char('\t'), 0, 0).toLatin1();
            entry.name = it.value().section(QLatin1Char('\t'), 1);
        }
        return e;
    }
    // A set kept by an earlier run holds the library itself.
    const QString copy = library + QStringLiteral(".origin");
    if (!QFileInfo(copy).isFile() || QFileInfo(copy).isSymLink()) return std::nullopt;
    try {
        db::Database from;
        from.open(copy, db::Database::ReadOnly);
        FileEntries e = readEntries(from, stop);
        e.answersKnown = false;
        return e;
    } catch (const db::DbError& e) {
        qCWarning(lcLayout).noquote() << "the library before the kept save" << copy << "cannot be read:" << e.message();
        return std::nullopt;
    }
}

// A set's own entries, noted beside it the first time it is read (a set is never written again):
// later runs read the note instead of the set while the set's file holds what it held then (its
// digest, noted with them).
QString entriesNote(const QString& library) { return library + QStringLiteral(".entries"); }
QByteArray fileDigest(const QString& path) { return LibraryFileDigest(path); }
std::optional<FileEntries> readEntriesNote(const QString& library, const QByteArray& digest)
{
    QByteArray text;
    if (digest.isEmpty() || !ReadLibraryFile(entriesNote(library), &text)) return std::nullopt;
    const PictureStates lines = ParsePictureStates(text);
    if (lines.value(QStringLiteral("D")).toLatin1() != digest) return std::nullopt;
    FileEntries e;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        const QString kind = it.key().section(QLatin1Char(' '), 0, 0);
        bool number = false;
        const qint32 key = it.key().section(QLatin1Char(' '), 1).toInt(&number);
        if (!number || (kind != QLatin1String("L") && kind != QLatin1String("H"))) continue;
        Entry& entry = (kind == QLatin1String("H") ? e.headers : e.layouts)[key];
        entry.print = it.value().section(QLatin1Char('\t'), 0, 0).toLatin1();
        for (const QString& p : it.value().section(QLatin1Char('\t'), 1, 1).split(QLatin1Char('/'), Qt::SkipEmptyParts)) entry.pictures.insert(p);
        entry.name = it.value().section(QLatin1Char('\t'), 2);
    }
    return e;
}
void writeEntriesNote(const FileEntries& e, const QString& library, const QByteArray& digest)
{
    if (digest.isEmpty()) return;
    PictureStates lines;
    lines.insert(QStringLiteral("D"), QString::fromLatin1(digest));
    for (const bool headers : {false, true}) {
        const QMap<qint32, Entry>& entries = headers ? e.headers : e.layouts;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            lines.insert(QString::fromLatin1(headers ? "H " : "L ") + QString::number(it.key()),
                         QString::fromLatin1(it->print) + QLatin1Char('\t') + QStringList(it->pictures.values()).join(QLatin1Char('/')) +
                             QLatin1Char('\t') + it->name);
    }
    if (!WriteLibraryFile(entriesNote(library), PictureStatesText(lines)))
        qCWarning(lcLayout).noquote() << "cannot note what the kept set holds in" << entriesNote(library) << ":" << LastWriteFailure();
}

// The note beside a kept set's library of what the user answered: the answers' keys, in the same
// note form.
QString answeredNote(const QString& library) { return library + QStringLiteral(".answered"); }
QString answerKey(Layout::KeptLayout::Kind kind, const QString& key)
{
    static const char* const words[] = {"layout", "header", "picture", "delete-layout", "delete-header"};
    return QString::fromLatin1(words[kind]) + QLatin1Char(' ') + key;
}
PictureStates answeredIn(const QString& library)
{
    QByteArray text;
    return ReadLibraryFile(answeredNote(library), &text) ? ParsePictureStates(text) : PictureStates();
}
void noteAnswered(const QString& library, const QString& key)
{
    PictureStates keys = answeredIn(library);
    if (keys.contains(key)) return;
    keys.insert(key, QStringLiteral("answered"));
    if (!WriteLibraryFile(answeredNote(library), PictureStatesText(keys)))
        qCWarning(lcLayout).noquote() << "cannot note the answer in" << answeredNote(library) << ":" << LastWriteFailure();
}

// A picture copied, and two compared, as the regular files at their names (never through a link).
bool copyPicture(const QString& from, const QString& to) { return CopyPictureFile(from, to); }
bool sameFile(const QString& a, const QString& b) { return SamePictureFile(a, b); }

// The digest of the picture of a folder whose name folds to `folded` ("-" when no regular file
// has that name).
QString pictureDigest(const QString& folder, const QString& folded)
{
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        if (f.fileName().toCaseFolded() == folded) {
            const QByteArray digest = LibraryFileDigest(f.filePath());
            return digest.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(digest);
        }
    return QStringLiteral("-");
}
// The name the folder's file of a folded picture name has (the folded name when there is none).
QString pictureFileName(const QString& folder, const QString& folded)
{
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        if (f.fileName().toCaseFolded() == folded) return f.fileName();
    return folded;
}

// The ordinary files of a kept set's picture folder (a link is no file of ours).
QStringList keptPictureFiles(const QString& folder)
{
    QStringList names;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        if (!f.isSymLink() && f.isFile()) names << f.fileName();
    return names;
}

}  // namespace

// What each kept set holds and what the library held before it, by the set's Layout2.pho.
struct KeptSetCache {
    QMap<QString, std::pair<layoutkept::FileEntries, std::optional<layoutkept::FileEntries>>> sets;
};

// A test's look at each set's read as it begins (the flag: the read is to be given up).
namespace layoutkept::testing {
std::function<void(const std::atomic<bool>&)>& setReadHook()
{
    static std::function<void(const std::atomic<bool>&)> hook;
    return hook;
}
}  // namespace layoutkept::testing

namespace {
// A change of a set's that is not on the server and is never offered: why, for the start to say.
struct NotApplied {
    QString library;  // the set's Layout2.pho
    Layout::KeptLayout::Kind kind;
    QString name;
    QString why;
};

// What the sets under `folder` hold that this computer changed and the library (`libraryPath`,
// its pictures in `pictures`, noted as they came from the server in `pictureBase`) does not hold as
// it is, oldest set first, the same change kept in several sets once (from the newest). Each is
// judged against what the library holds now: what another user changed or deleted since is said.
// With `sweep`, a set left with nothing to offer is removed. Reads only files of its own: runs off
// the window thread; `stop` gives it up (nothing removed, nothing offered). What cannot be taken
// back and is not on the server (a deletion of an entry another user changed since) goes to
// `notApplied`, when given.
std::vector<Layout::KeptLayout> judgeKept(const QString& folder, const QString& libraryPath, const QString& pictures,
                                          const QString& pictureBase, bool sweep, KeptSetCache* cache, const std::atomic<bool>* stop,
                                          std::vector<NotApplied>* notApplied = nullptr, bool notedOnly = false)
{
    using Kept = Layout::KeptLayout;
    std::vector<Kept> out;
    const QStringList sets = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (sets.isEmpty()) return out;
    FileEntries library;
    try {
        db::Database file;
        file.open(libraryPath, db::Database::ReadOnly);
        library = readEntries(file, stop);
    } catch (const db::DbError& e) {
        qCWarning(lcLayout).noquote() << "the layout library cannot be read:" << e.message();
        return out;
    } catch (const Stopped&) {
        return {};
    }
    QByteArray baseText;
    const PictureStates base = ReadLibraryFile(pictureBase, &baseText) ? ParsePictureStates(baseText) : PictureStates();
    const std::optional<EntryIds> ids = readEntryIds(libraryPath, idsNote(libraryPath));
    QSet<QByteArray> held[2];
    for (const Entry& e : std::as_const(library.layouts)) held[0].insert(e.print);
    for (const Entry& e : std::as_const(library.headers)) held[1].insert(e.print);
    // Per picture name (case folded), the newest set that keeps a picture of it: an older set's is
    // never offered over it (this computer's newest picture of the name is the one that counts).
    QMap<QString, QString> newestPicture;
    for (const QString& set : sets) {
        if (stop && stop->load()) return {};
        const QString setFolder = folder + QLatin1Char('/') + set;
        const QString path = setFolder + QStringLiteral("/Layout2.pho");
        // A link is no set of ours: never followed, never removed.
        if (!QFileInfo(path).isFile() || QFileInfo(path).isSymLink() || QFileInfo(setFolder).isSymLink()) continue;
        for (const QString& name : keptPictureFiles(setFolder + QStringLiteral("/STPIC"))) newestPicture[name.toCaseFolded()] = path;
        const PictureStates answered = answeredIn(path);
        std::vector<Kept> offered;
        try {
            // A set is never written again once kept: what it holds is read once a run, and from
            // the note of it after its first reading.
            auto known = cache->sets.find(path);
            if (known == cache->sets.end()) {
                const QByteArray digest = fileDigest(path);
                std::optional<FileEntries> entries = readEntriesNote(path, digest);
                // A set not noted yet is read beside the window (and named from the next start);
                // one an earlier build kept (no note of its origin) is read now, once: it is never
                // left unnamed by a start.
                if (!entries && notedOnly && QFileInfo(originNote(path)).exists()) continue;
                if (!entries) {
                    if (const auto& hook = layoutkept::testing::setReadHook(); hook && stop) hook(*stop);
                    db::Database file;
                    file.open(path, db::Database::ReadOnly);
                    entries = readEntries(file, stop);
                    // Noted only for the file that was read (not one put in its place meanwhile).
                    if (fileDigest(path) == digest) writeEntriesNote(*entries, path, digest);
                }
                // The library as it came from the server before the unsent save: what the set holds
                // as it was there was not changed here (another user may have deleted or changed it
                // since, which is theirs to do). A set without it (kept by an earlier build) cannot tell.
                known = cache->sets.insert(path, {std::move(*entries), readOrigin(path, stop)});
            }
            const FileEntries& kept = known->first;
            const std::optional<FileEntries>& origin = known->second;
            // Whether this computer changed it, or took it back and deleted it since, is not known.
            const bool unknown = !origin || !origin->answersKnown;
            // Nor whether it was taken back and deleted since: a build that noted no answer (a set
            // without its origin's note and without answers may be one).
            const bool answersUnknown = origin ? !origin->answersKnown : answered.isEmpty();
            QSet<QString> named;  // pictures that come back with a changed layout or header
            for (const bool headers : {false, true}) {
                const Kept::Kind kind = headers ? Kept::Header : Kept::Layout, deletion = headers ? Kept::HeaderDeletion : Kept::LayoutDeletion;
                const QMap<qint32, Entry>& mine = headers ? kept.headers : kept.layouts;
                const QMap<qint32, Entry>& now = headers ? library.headers : library.layouts;
                const QMap<qint32, Entry>* before = origin ? (headers ? &origin->headers : &origin->layouts) : nullptr;
                for (auto it = mine.cbegin(); it != mine.cend(); ++it) {
                    if (before && before->contains(it.key()) && before->value(it.key()).print == it->print) continue;
                    // One the library holds as it is has nothing to take back (its pictures are
                    // judged on their own); one answered took its pictures with it, or refused them.
                    const bool answeredIt = answered.contains(answerKey(kind, QString::number(it.key())));
                    if (!answeredIt && held[headers].contains(it->print)) continue;
                    named.unite(it->pictures);
                    if (answeredIt) continue;
                    // What became of it on the server since the set was kept.
                    Kept::Since since = Kept::NotSince;
                    if (before && before->contains(it.key())) {
                        if (!now.contains(it.key())) since = Kept::DeletedSince;
                        else if (now.value(it.key()).print != before->value(it.key()).print) since = Kept::ChangedSince;
                    }
                    // Deleted since by another user, or by this computer after a take-back its
                    // earlier build noted nowhere: offered all the same (the question says it cannot
                    // tell, and いいえ is its default), never left out in silence.
                    offered.push_back({path, set, it.key(), it->name, unknown, {}, kind, it->print, since, answersUnknown});
                }
                // Deleted here: only the very entry the library holds as it was, under its key (one
                // deleted and made again since, even with the same rows, is another).
                if (before)
                    for (auto it = before->cbegin(); it != before->cend(); ++it) {
                        // Gone from the server too: as this computer left it.
                        if (mine.contains(it.key()) || answered.contains(answerKey(deletion, QString::number(it.key()))) || !now.contains(it.key()))
                            continue;
                        const QString nowId = ids ? (headers ? ids->headers : ids->layouts).value(it.key()) : QString();
                        const Entry& current = now.value(it.key());
                        const bool changed = current.print != it->print;
                        // The entry's pictures another user replaced or deleted since: named with it.
                        QStringList picturesSince;
                        for (const QString& p : current.pictures)
                            if (origin->deletedPictures.contains(p) && origin->deletedPictures.value(p) != pictureDigest(pictures, p))
                                picturesSince << pictureFileName(pictures, p);
                        picturesSince.sort();
                        if (changed || (!it->id.isEmpty() && !nowId.isEmpty() && nowId != it->id)) {
                            // Another user's entry now: it stays, and the start says so; offered
                            // until the user deletes it as it is now or lets the deletion go.
                            if (notApplied)
                                notApplied->push_back({path, deletion, it->name,
                                                       changed ? QStringLiteral("その後に他のユーザーが変更したため、削除しませんでした")
                                                               : QStringLiteral("その後に他のユーザーが削除して作り直したため、削除しませんでした")});
                            offered.push_back({path, set, it.key(), it->name, !origin->answersKnown, {}, deletion, current.print,
                                               changed ? Kept::ChangedSince : Kept::RemadeSince, false, false, nowId, picturesSince});
                            continue;
                        }
                        offered.push_back(
                            {path, set, it.key(), it->name, !origin->answersKnown, {}, deletion, it->print, Kept::NotSince, false, false, it->id, picturesSince});
                    }
            }
            // A picture changed here (the set keeps no other) that no changed entry brings back.
            for (const QString& name : keptPictureFiles(setFolder + QStringLiteral("/STPIC"))) {
                const QString ours = pictures + QLatin1Char('/') + name;
                if (named.contains(name.toCaseFolded()) || answered.contains(answerKey(Kept::Picture, name)) ||
                    sameFile(setFolder + QStringLiteral("/STPIC/") + name, ours))
                    continue;
                // Against the library's picture as it came from the server then and now.
                Kept::Since since = Kept::NotSince;
                const bool noted = origin && origin->pictures && origin->pictures->contains(name);
                if (noted && origin->pictures->value(name) != base.value(name, QStringLiteral("-")))
                    since = QFileInfo::exists(ours) ? Kept::ChangedSince : Kept::DeletedSince;
                offered.push_back({path, set, 0, name, !noted, {}, Kept::Picture, {}, since, answersUnknown,
                                   QFileInfo::exists(ours) || QFileInfo(ours).isSymLink()});
            }
        } catch (const db::DbError& e) {
            qCWarning(lcLayout).noquote() << "the kept library" << path << "cannot be read:" << e.message();
            continue;  // kept as it is
        } catch (const Stopped&) {
            return {};
        }
        if (stop && stop->load()) return {};  // given up: judged only in part
        if (offered.empty()) {
            // Everything it holds is in the library (which is the server's) or was answered.
            if (sweep) {
                cache->sets.remove(path);
                if (QDir(setFolder).removeRecursively()) qCInfo(lcLayout).noquote() << "removed the kept set" << setFolder << ": nothing left to take back";
                else qCWarning(lcLayout).noquote() << "cannot remove the kept set" << setFolder;
            }
            continue;
        }
        for (Kept& k : offered) {
            // The same change kept by an earlier set too: asked once, from this newer set. A
            // picture kept again is this computer's newer picture of the name: the one asked about.
            for (size_t i = 0; i < out.size(); ++i) {
                if (out[i].kind != k.kind) continue;
                if (k.kind == Kept::Picture ? out[i].name.toCaseFolded() != k.name.toCaseFolded() : out[i].print != k.print) continue;
                k.same = std::move(out[i].same);
                k.same.emplace_back(out[i].library, out[i].answerKey());
                out.erase(out.begin() + qsizetype(i));
                break;
            }
            out.push_back(std::move(k));
        }
    }
    // Noted as answered at a sweep, so that the older set goes once nothing else of it is left.
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&newestPicture, sweep](const Kept& k) {
                                 const bool older = k.kind == Kept::Picture && newestPicture.value(k.name.toCaseFolded(), k.library) != k.library;
                                 if (older && sweep) noteAnswered(k.library, k.answerKey());
                                 return older;
                             }),
              out.end());
    return out;
}

// Runs `work` on a thread of its own; the window thread goes on handling its events meanwhile.
template <typename Work>
void offTheWindowThread(Work work)
{
    std::unique_ptr<QThread> thread(QThread::create(std::move(work)));
    if (!QCoreApplication::instance()) {
        thread->start();
        thread->wait();
        return;
    }
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    const bool shown = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (shown) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    struct Restore {
        bool shown;
        ~Restore()
        {
            if (shown) QGuiApplication::restoreOverrideCursor();
        }
    } restore{shown};
    thread->start();
    // The end's signal is queued to this thread: the loop runs until it comes, however soon.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
}
}  // namespace

void Layout::putBackUnfinishedTakeBack()
{
    const QString userFolder = LayoutQuorlan().GetUserFolder(), pictures = userFolder + QStringLiteral("/STPIC");
    // A take-back cut off (killed, power gone) leaves its work here: the picture has its name either way.
    QDir(userFolder + QStringLiteral("/") + kTakeBackFolder).removeRecursively();
    // So does a set cut off while it was made: the save it held is still marked unsent, and is
    // kept aside whole (or sent) by this start.
    QDir(userFolder + QStringLiteral("/未送信.making")).removeRecursively();
    // An earlier build did that work inside the pictures' folder: its old picture is put back
    // where the new one never took the name, and nothing of it stays to be sent.
    for (const QFileInfo& f : QDir(pictures).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (f.isSymLink()) continue;
        const QString name = f.fileName();
        const bool before = name.endsWith(QLatin1String(".before")), temp = name.endsWith(QLatin1String(".takeback"));
        if (!before && !temp) continue;
        const QString picture = pictures + QLatin1Char('/') + name.left(name.lastIndexOf(QLatin1Char('.')));
        if (temp && QFileInfo::exists(picture)) {
            QFile::remove(f.filePath());
        } else if (before) {
            if (!QFileInfo::exists(picture)) QFile::rename(f.filePath(), picture);
            else QFile::remove(f.filePath());
        }
    }
}

QString Layout::KeptLayout::answerKey() const { return ::answerKey(kind, kind == Picture ? name : QString::number(code)); }

void Layout::waitForKeptSweep()
{
    if (!m_keptSweep) return;
    if (!m_keptSweep->isFinished() && QCoreApplication::instance()) {
        QEventLoop loop;
        QObject::connect(m_keptSweep.get(), &QThread::finished, &loop, &QEventLoop::quit);
        if (!m_keptSweep->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    m_keptSweep->wait();
    m_keptSweep.reset();
}

void Layout::stopKeptSweep()
{
    // Nothing waits for the sets at the end: the sweep gives up at its next row (removing nothing
    // it did not finish judging) and a later start sweeps again.
    if (m_keptStop) m_keptStop->store(true);
    if (m_keptSweep) m_keptSweep->wait();
    m_keptSweep.reset();
}

void Layout::sweepKept()
{
    stopKeptSweep();
    m_keptStop = std::make_shared<std::atomic<bool>>(false);
    m_keptCache = std::make_shared<KeptSetCache>();  // a start reads the sets afresh
    const std::shared_ptr<db::Database> library = LayoutQuorlan().database(layoutdb::UserDatabase);
    // Only what the server holds is judged on: a library with a save not yet sent keeps every set.
    if (!library || m_otherProgram.pid != 0 || unsentLibrary() || !QFileInfo(keptFolder()).isDir()) return;
    const QString folder = keptFolder(), path = library->path(), pictures = LayoutQuorlan().GetUserFolder() + QStringLiteral("/STPIC");
    m_keptSweep.reset(QThread::create([folder, path, pictures, cache = m_keptCache, stop = m_keptStop] {
        judgeKept(folder, path, pictures, path + QStringLiteral(".pictures"), true, cache.get(), stop.get());
    }));
    m_keptSweep->start();
}

bool Layout::NoteKeptOrigin(const QString& origin, const QString& set, const std::optional<PictureStates>& pictures)
{
    try {
        db::Database from;
        from.open(origin, db::Database::ReadOnly);
        FileEntries entries = readEntries(from);
        // With the identities the entries had then: a deletion is taken back on the very entry.
        if (const auto ids = readEntryIds(origin, idsNote(origin))) {
            for (auto it = entries.layouts.begin(); it != entries.layouts.end(); ++it) it->id = ids->layouts.value(it.key());
            for (auto it = entries.headers.begin(); it != entries.headers.end(); ++it) it->id = ids->headers.value(it.key());
        }
        // The pictures of the entries deleted here, as their files are now: a picture another user
        // replaces later is named with the deletion.
        db::Database kept;
        kept.open(set + QStringLiteral("/Layout2.pho"), db::Database::ReadOnly);
        const QString stpic = LayoutQuorlan().GetUserFolder() + QStringLiteral("/STPIC");
        // A picture this computer changed is kept in the set and judged on its own.
        QSet<QString> changedHere;
        if (pictures)
            for (auto it = pictures->cbegin(); it != pictures->cend(); ++it) changedHere.insert(it.key().toCaseFolded());
        for (const bool headers : {false, true}) {
            const QString table = kept.findTable(headers ? kHeaderLibrary : kLayouts);
            QSet<qint32> left;
            if (!table.isEmpty()) {
                auto rs = kept.openRecordset(QStringLiteral("SELECT [%1] FROM [%2]").arg(headers ? kGroup : kCode, table), db::RecordsetType::Snapshot);
                for (; !rs->isEOF(); rs->moveNext()) left.insert(rs->value(0).toInt());
            }
            const QMap<qint32, Entry>& before = headers ? entries.headers : entries.layouts;
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                if (!left.contains(it.key()))
                    for (const QString& p : it->pictures)
                        if (!changedHere.contains(p)) entries.deletedPictures.insert(p, pictureDigest(stpic, p));
        }
        return writeOriginNote(entries, pictures, originNote(set + QStringLiteral("/Layout2.pho")));
    } catch (const db::DbError& e) {
        qCWarning(lcLayout).noquote() << "the library before the unsent save" << origin << "cannot be read:" << e.message();
        return false;
    }
}

bool Layout::NoteEntryIds(const QString& library, const QByteArray& serverNote)
{
    try {
        const QByteArray digest = fileDigest(library);
        db::Database file;
        file.open(library, db::Database::ReadOnly);
        const FileEntries entries = readEntries(file);
        // What the notes gave each entry before (whatever state of the file they described), the
        // one known here first, then the server's: an entry whose rows are as they were there
        // keeps its identity, any other gets a new one.
        QByteArray text;
        const PictureStates here = ReadLibraryFile(idsNote(library), &text) ? ParsePictureStates(text) : PictureStates();
        const PictureStates server = ParsePictureStates(serverNote);
        PictureStates lines;
        lines.insert(QStringLiteral("D"), QString::fromLatin1(digest));
        for (const bool headers : {false, true}) {
            for (auto it = (headers ? entries.headers : entries.layouts).cbegin(); it != (headers ? entries.headers : entries.layouts).cend(); ++it) {
                const QString key = QString::fromLatin1(headers ? "H " : "L ") + QString::number(it.key());
                QString id;
                for (const PictureStates* before : {&here, &server}) {
                    const QString was = before->value(key);
                    if (!was.isEmpty() && was.section(QLatin1Char(' '), 1).toLatin1() == it->print) {
                        id = was.section(QLatin1Char(' '), 0, 0);
                        break;
                    }
                }
                if (id.isEmpty()) id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                lines.insert(key, id + QLatin1Char(' ') + QString::fromLatin1(it->print));
            }
        }
        if (digest.isEmpty() || fileDigest(library) != digest) return false;  // written meanwhile
        if (WriteLibraryFile(idsNote(library), PictureStatesText(lines), library)) return true;
        qCWarning(lcLayout).noquote() << "cannot note the entries' identities in" << idsNote(library) << ":" << LastWriteFailure();
    } catch (const db::DbError& e) {
        qCWarning(lcLayout).noquote() << "the entries' identities cannot be noted:" << e.message();
    }
    return false;
}

QByteArray Layout::EntryPrint(qint32 code, bool header) const
{
    const std::shared_ptr<db::Database> library = LayoutQuorlan().database(layoutdb::UserDatabase);
    if (!library) return {};
    try {
        return printOf(*library, header, code);
    } catch (const db::DbError& e) {
        qCWarning(lcLayout).noquote() << "the entry" << code << "cannot be read:" << e.message();
        return {};
    }
}

QString Layout::EntryId(qint32 code, bool header) const
{
    const std::shared_ptr<db::Database> library = LayoutQuorlan().database(layoutdb::UserDatabase);
    if (!library) return {};
    const auto ids = readEntryIds(library->path(), idsNote(library->path()));
    return ids ? (header ? ids->headers : ids->layouts).value(code) : QString();
}

bool Layout::EntryUnsent(qint32 code, bool header) const
{
    if (!unsentLibrary()) return false;
    const std::shared_ptr<db::Database> library = LayoutQuorlan().database(layoutdb::UserDatabase);
    // The library as it came from the server before the first save not sent (noted beside it).
    const QString origin = library ? library->path() + QStringLiteral(".origin") : QString();
    if (origin.isEmpty() || !QFileInfo(origin).isFile() || QFileInfo(origin).isSymLink()) return true;  // not known: taken as this computer's
    try {
        db::Database from;
        from.open(origin, db::Database::ReadOnly);
        return printOf(from, header, code) != EntryPrint(code, header);
    } catch (const db::DbError& e) {
        qCWarning(lcLayout).noquote() << "the library before the unsent save" << origin << "cannot be read:" << e.message();
        return true;
    }
}

void Layout::tellKeptAside()
{
    if (m_keptAsideText.isEmpty()) return;
    const QString text = std::exchange(m_keptAsideText, QString());
    const std::shared_ptr<db::Database> library = LayoutQuorlan().database(layoutdb::UserDatabase);
    const QString folder = keptFolder(), set = folder + QLatin1Char('/') + m_keptAsideNow;
    bool left = true;  // named unless known to hold nothing left to take back
    QStringList notOnServer;  // the set's changes neither on the server nor to be taken back
    if (library && m_otherProgram.pid == 0 && !unsentLibrary()) {
        const QString path = library->path(), pictures = LayoutQuorlan().GetUserFolder() + QStringLiteral("/STPIC");
        const QString setLibrary = set + QStringLiteral("/Layout2.pho");
        KeptSetCache cache;
        std::vector<KeptLayout> kept;
        std::vector<NotApplied> all;
        offTheWindowThread([&] { kept = judgeKept(folder, path, pictures, path + QStringLiteral(".pictures"), false, &cache, nullptr, &all); });
        left = std::any_of(kept.cbegin(), kept.cend(), [&setLibrary](const KeptLayout& k) {
            return k.library == setLibrary || std::any_of(k.same.cbegin(), k.same.cend(), [&setLibrary](const auto& s) { return s.first == setLibrary; });
        });
        for (const NotApplied& n : all)
            if (n.library == setLibrary)
                notOnServer << QStringLiteral("・%1「%2」の削除（%3）")
                                   .arg(n.kind == KeptLayout::HeaderDeletion ? QStringLiteral("ヘッダー") : QStringLiteral("レイアウト"), n.name, n.why);
    }
    // Everything is said to be on the server only when it is.
    QString what;
    if (!notOnServer.isEmpty())
        what = QStringLiteral("\r\n前回保存した内容のうち、次の変更はサーバーのレイアウトDBにありません。\r\n") + notOnServer.join(QStringLiteral("\r\n"));
    if (left)
        what += QStringLiteral("\r\n前回保存した内容（レイアウトDBと固定画像）は、次のフォルダーに残しています（「未送信から戻す」でレイアウトDBへ戻せます）。\r\n") +
                QDir::toNativeSeparators(set);
    else if (notOnServer.isEmpty())
        what = QStringLiteral("\r\n前回保存した内容は、すべてサーバーのレイアウトDBにあります。");
    MessageBoxEx(text + what + QStringLiteral("\r\nサーバーのレイアウトDBを読み込みました。"), MB_OK | MB_ICONWARNING, QStringLiteral("レイアウトDBの読み込み"));
}

void Layout::tellKeptLeft()
{
    const std::shared_ptr<db::Database> library = LayoutQuorlan().database(layoutdb::UserDatabase);
    // Judged only against what the server holds (a library with a save not yet sent keeps every set).
    if (!library || m_otherProgram.pid != 0 || unsentLibrary() || !QFileInfo(keptFolder()).isDir()) return;
    const QString folder = keptFolder(), path = library->path(), pictures = LayoutQuorlan().GetUserFolder() + QStringLiteral("/STPIC");
    // The set this start kept was named with why it was kept.
    const QString keptNow = m_keptAsideNow.isEmpty() ? QString() : folder + QLatin1Char('/') + m_keptAsideNow + QStringLiteral("/Layout2.pho");
    KeptSetCache cache;
    std::vector<KeptLayout> kept;
    // From the sets' notes: a set not noted yet is read beside the window and named from the next start.
    offTheWindowThread([&] { kept = judgeKept(folder, path, pictures, path + QStringLiteral(".pictures"), true, &cache, nullptr, nullptr, true); });
    QStringList lines;
    for (const KeptLayout& k : kept) {
        if (!keptNow.isEmpty() && k.library == keptNow) continue;
        const bool header = k.kind == KeptLayout::Header || k.kind == KeptLayout::HeaderDeletion;
        const QString what = k.kind == KeptLayout::Picture ? QStringLiteral("固定画像") : header ? QStringLiteral("ヘッダー") : QStringLiteral("レイアウト");
        const bool deletion = k.kind == KeptLayout::LayoutDeletion || k.kind == KeptLayout::HeaderDeletion;
        QString line = QStringLiteral("・%1「%2」%3").arg(what, k.name, deletion ? QStringLiteral("の削除") : QString());
        QStringList why;
        if (deletion && k.since == KeptLayout::ChangedSince) why << QStringLiteral("その後に他のユーザーが変更したため、削除していません");
        else if (deletion && k.since == KeptLayout::RemadeSince) why << QStringLiteral("その後に他のユーザーが削除して作り直したため、削除していません");
        else if (k.since == KeptLayout::ChangedSince) why << QStringLiteral("その後に他のユーザーが変更しています");
        else if (k.since == KeptLayout::DeletedSince && k.answersUnknown)
            why << QStringLiteral("その後に削除されています。他のユーザーが削除したか、このパソコンで一度戻した後に削除したかは分かりません");
        else if (k.since == KeptLayout::DeletedSince) why << QStringLiteral("その後に他のユーザーが削除しています");
        if (!k.picturesSince.isEmpty())
            why << QStringLiteral("固定画像「%1」は、その後に他のユーザーが変更しています").arg(k.picturesSince.join(QStringLiteral("」「")));
        if (!why.isEmpty()) line += QStringLiteral("（%1）").arg(why.join(QStringLiteral("。")));
        lines << line + QStringLiteral("　［%1］").arg(k.set);
    }
    if (lines.isEmpty()) return;
    MessageBoxEx(QStringLiteral("サーバーへ保存できなかった次の変更を、「未送信」フォルダー「%1」に残しています（レイアウトDBにはありません）。").arg(QDir::toNativeSeparators(folder)) +
                     QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n")) +
                     QStringLiteral("\r\n「未送信から戻す」で、レイアウトDBへ戻すか、戻さないかを選んで下さい。"),
                 MB_OK | MB_ICONINFORMATION, QStringLiteral("レイアウトDBの読み込み"));
}

std::vector<Layout::KeptLayout> Layout::KeptLayouts()
{
    waitForKeptSweep();
    std::vector<KeptLayout> out;
    const std::shared_ptr<db::Database> library = LayoutQuorlan().database(layoutdb::UserDatabase);
    if (!library || !QFileInfo(keptFolder()).isDir()) return out;
    const QString folder = keptFolder(), path = library->path(), pictures = LayoutQuorlan().GetUserFolder() + QStringLiteral("/STPIC");
    const bool sweep = m_otherProgram.pid == 0 && !unsentLibrary();
    if (!m_keptCache) m_keptCache = std::make_shared<KeptSetCache>();
    if (!m_keptStop || m_keptStop->load()) m_keptStop = std::make_shared<std::atomic<bool>>(false);
    offTheWindowThread([&out, folder, path, pictures, sweep, cache = m_keptCache, stop = m_keptStop] {
        out = judgeKept(folder, path, pictures, path + QStringLiteral(".pictures"), sweep, cache.get(), stop.get());
    });
    return out;
}

void Layout::AnswerKept(const KeptLayout& kept)
{
    noteAnswered(kept.library, kept.answerKey());
    for (const auto& [library, key] : kept.same) noteAnswered(library, key);
}

std::optional<qint32> Layout::TakeBackKept(const KeptLayout& kept, QString* why)
{
    const std::shared_ptr<db::Database> library = LayoutQuorlan().database(layoutdb::UserDatabase);
    if (!library || !lockHeld()) return std::nullopt;
    const QString userFolder = LayoutQuorlan().GetUserFolder();
    const QString keptPictures = QFileInfo(kept.library).absolutePath() + QStringLiteral("/STPIC");
    QStringList copied;  // picture files made here, taken away again on failure
    // A picture replaced by a kept one: the library's file as it was, put back on failure.
    QString replaced, replacedAside;
    auto undoFiles = [&] {
        for (const QString& f : std::as_const(copied)) QFile::remove(f);
        if (!replacedAside.isEmpty()) std::rename(QFile::encodeName(replacedAside).constData(), QFile::encodeName(replaced).constData());
        QDir(userFolder + QStringLiteral("/") + kTakeBackFolder).removeRecursively();
    };
    // A picture a row names comes with its file; a file of that name holding another picture stays
    // and the row names a copy of its own.
    auto bringPicture = [&](Row& row) {
        const int f = row.columns.indexOf(kFileName);
        if (f < 0 || row.values[f].toString().isEmpty()) return;
        QString rel = row.values[f].toString();
        rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
        while (rel.startsWith(QLatin1Char('/'))) rel.remove(0, 1);
        const QString name = QFileInfo(rel).fileName();
        const QString source = keptPictures + QLatin1Char('/') + name;
        if (!rel.startsWith(QStringLiteral("STPIC/"), Qt::CaseInsensitive) || !QFileInfo(source).isFile() || QFileInfo(source).isSymLink()) return;
        QString target = userFolder + QStringLiteral("/STPIC/") + name;
        // A link at the name (also one to nothing) is no picture of ours and is never written through.
        const auto taken = [](const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); };
        for (int n = 2; taken(target) && !sameFile(source, target); ++n)
            target = userFolder + QStringLiteral("/STPIC/") + QFileInfo(name).completeBaseName() + QStringLiteral("_%1.").arg(n) +
                     QFileInfo(name).suffix();
        if (!taken(target)) {
            QDir().mkpath(QFileInfo(target).absolutePath());
            if (!copyPicture(source, target)) throw db::DbError(db::ErrDiskIo, QStringLiteral("cannot copy %1").arg(source));
            copied << target;
        }
        row.values[f] = QStringLiteral("\\STPIC\\") + QFileInfo(target).fileName();
    };
    // The kept entry's rows of every table keyed by key, taken in under the entry's new number
    // (and the paper size codes the library gave them), their pictures with them.
    auto bringRows = [&](db::Database& from, const QString& key, qint32 newCode, const QMap<int, int>& sizeCodes) {
        for (const QString& table : tablesWith(from, key)) {
            const QString ours = library->findTable(table);
            if (ours.isEmpty()) continue;
            const db::TableDef def = library->tableDef(ours);
            for (Row row : rowsOf(from, table, key, kept.code)) {
                row.values[row.columns.indexOf(key)] = newCode;
                if (const int s = row.columns.indexOf(kSizeCode); s >= 0 && sizeCodes.contains(row.values[s].toInt()))
                    row.values[s] = sizeCodes.value(row.values[s].toInt());
                bringPicture(row);
                insertRow(*library, ours, def, row);
            }
        }
    };
    // A key no row of the library holds, in any table keyed by it (rows a deletion of an earlier
    // build left behind included): the kept one, else the next after the highest of the library
    // and of the set (so that no other entry of the set later meets this one under its own key).
    auto freeKey = [&](db::Database& from, const QString& column, qint32 wanted, qint32 least, const QString& below) {
        bool used = false;
        qint32 highest = 0;
        for (const QString& table : tablesWith(*library, column)) {
            used = used || library->scalar(QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE [%2] = ?").arg(table, column), {wanted}).toInt() > 0;
            highest = std::max(highest, library->scalar(QStringLiteral("SELECT MAX([%2]) FROM [%1]%3").arg(table, column, below)).toInt());
        }
        if (!used) return wanted;
        for (const QString& table : tablesWith(from, column))
            highest = std::max(highest, from.scalar(QStringLiteral("SELECT MAX([%2]) FROM [%1]%3").arg(table, column, below)).toInt());
        return std::max(least, highest + 1);
    };
    qint32 code = 0;
    try {
        switch (kept.kind) {
        case KeptLayout::Layout: {
            db::Database from;
            from.open(kept.library, db::Database::ReadOnly);
            // The layout keeps its code unless the library uses it: then a free one, and both stay.
            code = freeKey(from, kCode, kept.code, layoutdb::kFirstUserCode, QString());
            // The paper size it names: the library's own when the same, else the kept one's row under a free code.
            QMap<int, int> sizeCodes;
            const QString sizes = library->findTable(kSizes), keptSizes = from.findTable(kSizes);
            for (const Row& r : rowsOf(from, from.findTable(kLayouts), kCode, kept.code)) {
                const int size = r.values.value(r.columns.indexOf(kSizeCode)).toInt();
                if (sizeCodes.contains(size) || sizes.isEmpty() || keptSizes.isEmpty()) continue;
                const std::vector<Row> keptRows = rowsOf(from, keptSizes, kSizeCode, size);
                if (keptRows.empty()) {
                    sizeCodes[size] = size;
                    continue;
                }
                const std::vector<Row> ours = rowsOf(*library, sizes, kSizeCode, size);
                if (!ours.empty() && ours.front().values == keptRows.front().values) {
                    sizeCodes[size] = size;
                    continue;
                }
                const int target = ours.empty() ? size : library->scalar(QStringLiteral("SELECT MAX([サイズコード]) FROM [%1]").arg(sizes)).toInt() + 1;
                Row row = keptRows.front();
                row.values[row.columns.indexOf(kSizeCode)] = target;
                insertRow(*library, sizes, library->tableDef(sizes), row);
                sizeCodes[size] = target;
            }
            bringRows(from, kCode, code, sizeCodes);
            break;
        }
        case KeptLayout::Header: {
            db::Database from;
            from.open(kept.library, db::Database::ReadOnly);
            // The header keeps its number unless the library uses it: then a free one, and both stay.
            if (library->findTable(kHeaderLibrary).isEmpty()) throw db::DbError(db::ErrTableNotFound, kHeaderLibrary);
            code = freeKey(from, kGroup, kept.code, 1, QStringLiteral(" WHERE [グループ№] < 30000"));
            bringRows(from, kGroup, code, {});
            break;
        }
        case KeptLayout::Picture: {
            const QFileInfo source(keptPictures + QLatin1Char('/') + kept.name);
            if (!source.isFile() || source.isSymLink() || kept.name.contains(QLatin1Char('/')))
                throw db::DbError(db::ErrDiskIo, QStringLiteral("no picture %1").arg(source.filePath()));
            const QString target = userFolder + QStringLiteral("/STPIC/") + kept.name;
            QDir().mkpath(QFileInfo(target).absolutePath());
            // Another user's picture of the name (or one that may be theirs) stays: the kept one
            // comes back beside it, under a name of its own.
            const bool link = QFileInfo(target).isSymLink();
            if ((kept.since != KeptLayout::NotSince || kept.originUnknown || link) && (QFileInfo::exists(target) || link) &&
                !sameFile(source.filePath(), target)) {
                QString beside;
                for (int n = 2; beside.isEmpty() || QFileInfo::exists(beside) || QFileInfo(beside).isSymLink(); ++n)
                    beside = userFolder + QStringLiteral("/STPIC/") + QFileInfo(kept.name).completeBaseName() + QStringLiteral("_%1.").arg(n) +
                             QFileInfo(kept.name).suffix();
                if (!copyPicture(source.filePath(), beside)) throw db::DbError(db::ErrDiskIo, QStringLiteral("cannot copy %1").arg(source.filePath()));
                copied << beside;
                break;
            }
            // The work is done outside the pictures' folder (nothing of it is ever sent): the new
            // file takes the name in one step, and the old one waits there until the save is done.
            const QString work = userFolder + QStringLiteral("/") + kTakeBackFolder;
            QDir(work).removeRecursively();
            const QString temp = work + QStringLiteral("/new"), aside = work + QStringLiteral("/before");
            if (!QDir().mkpath(work) || !copyPicture(source.filePath(), temp))
                throw db::DbError(db::ErrDiskIo, QStringLiteral("cannot copy %1").arg(source.filePath()));
            if (QFileInfo::exists(target) && !copyPicture(target, aside)) throw db::DbError(db::ErrDiskIo, QStringLiteral("cannot keep %1").arg(target));
            if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0)
                throw db::DbError(db::ErrDiskIo, QStringLiteral("cannot replace %1").arg(target));
            replaced = target;
            replacedAside = QFileInfo::exists(aside) ? aside : QString();
            if (replacedAside.isEmpty()) copied << target;
            break;
        }
        case KeptLayout::LayoutDeletion:
        case KeptLayout::HeaderDeletion: {
            // Only the very entry this computer deleted: under its key, as the library had it then.
            // One changed since, or a copy of it under another key, is another user's and stays.
            const bool header = kept.kind == KeptLayout::HeaderDeletion;
            const FileEntries now = readEntries(*library);
            const QMap<qint32, Entry>& entries = header ? now.headers : now.layouts;
            if (!entries.contains(kept.code) || entries.value(kept.code).print != kept.print) break;  // gone or changed meanwhile
            if (const auto ids = readEntryIds(library->path(), idsNote(library->path())); ids && !kept.id.isEmpty()) {
                const QString nowId = (header ? ids->headers : ids->layouts).value(kept.code);
                if (!nowId.isEmpty() && nowId != kept.id) break;  // deleted and made again meanwhile
            }
            const std::optional<qint32> key = kept.code;
            if (header) {
                for (const QString& table : tablesWith(*library, kGroup))
                    library->execute(QStringLiteral("DELETE FROM [%1] WHERE [グループ№] = ?").arg(table), {*key});
            } else {
                // As the chooser's 削除 does (the paper size stays), and the layout's other rows with it.
                const QString layouts = library->findTable(kLayouts);
                const QVariant lr = library->scalar(QStringLiteral("SELECT [左右タイプ] FROM [%1] WHERE [レイアウトコード] = ?").arg(layouts), {*key});
                const QVariant size = library->scalar(QStringLiteral("SELECT [サイズコード] FROM [%1] WHERE [レイアウトコード] = ?").arg(layouts), {*key});
                if (!subDelete_Data(*key, qint16(lr.toInt()), size.toInt(), 1)) throw db::DbError(db::ErrDiskIo, QStringLiteral("cannot delete %1").arg(*key));
                for (const QString& table : tablesWith(*library, kCode))
                    library->execute(QStringLiteral("DELETE FROM [%1] WHERE [レイアウトコード] = ?").arg(table), {*key});
            }
            break;
        }
        }
        m_saveFlg = true;
        bool committed = false;
        KeepSaved(&committed);
        // The recordsets hold the rows they read: they read the library again.
        clsQuorlan& q = LayoutQuorlan();
        std::array<int, 9> results{};
        for (const auto& t : layoutdb::kOpenOrder) q.CloseTable(t.table);
        openTables(0, results);
        // Rows in the library keep their pictures: a send that failed was said as at any save (kept
        // here, sent at the next start).
        if (!committed) {
            undoFiles();
            if (why) *why = QStringLiteral("レイアウトDBに保存できませんでした。");
            return std::nullopt;
        }
        QDir(userFolder + QStringLiteral("/") + kTakeBackFolder).removeRecursively();
        // In the library now (sent or to be sent): never offered again, whatever becomes of it.
        AnswerKept(kept);
        return code;
    } catch (const db::DbError& e) {
        qCWarning(lcLayout).noquote() << "cannot take back" << kept.library << kept.answerKey() << ":" << e.message();
        undoFiles();
        try {
            if (library->inTransaction()) library->rollbackTransaction();
            library->beginTransaction();
        } catch (const db::DbError&) {
        }
        // The recordsets read the library again, without what was taken back.
        clsQuorlan& q = LayoutQuorlan();
        std::array<int, 9> results{};
        for (const auto& t : layoutdb::kOpenOrder) q.CloseTable(t.table);
        openTables(0, results);
        if (why) *why = DbErrorText(e);
        return std::nullopt;
    }
}
