// Layout: opening and closing the layout databases, the server copies and the cross-user lock,
// and bringing an older user layout file up to date.
#include "layout.h"

#include "database.h"
#include "dberror.h"
#include "quorlancatalogue.h"
#include "workspace.h"
#include "layoutfileconversion.h"
#include "layoutquorlan.h"
#include "layoututil.h"
#include "picturestates.h"
#include "regularfile.h"
#include "messagebox.h"
#include "recordset.h"
#include "zave.h"
#include "zaveserver.h"
#include "killpoint.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QCryptographicHash>
#include <QDateTime>
#include <QSaveFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStorageInfo>
#include <filesystem>

Q_LOGGING_CATEGORY(lcLayout, "rz.layout")

namespace {
const QString kDb = QString::fromLatin1(kZaVEUserCommonDb);
const QString kOldName = QStringLiteral("Layout.PHO");
const QString kName = QStringLiteral("Layout2.pho");
// The note of the library's entries' identities, as the server keeps it beside the library.
const QString kIdsName = QStringLiteral("Layout2.ids");
const QString kRowLink = QStringLiteral("ＸＭＬ連携");
// Result of an upload kept back because another user saved the server's copy meanwhile.
constexpr int kServerChanged = -1;
// Result of an unsent save whose server copy of origin is not known (a folder of an earlier build).
constexpr int kOriginUnknown = -2;
// Result of a download whose unusable server copy holds layouts and could not be kept aside.
constexpr int kServerCopyNotKept = -3;

QString userFolder() { return LayoutQuorlan().GetUserFolder(); }
// The caption of what a start says of the server's copy and of this computer's (a procedure's
// name only where the close of the server's database fails).
const QString kStartTitle = QStringLiteral("レイアウトDBの読み込み");
QString userFile(const QString& name) { return QDir(userFolder()).filePath(name); }

bool replaceFile(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), ec);
    return !ec;
}

// A side file's whole content, or nothing when no regular file stands at its name.
QByteArray readAll(const QString& path)
{
    QByteArray bytes;
    return ReadLibraryFile(path, &bytes) ? bytes : QByteArray();
}

// Why a file the server handed out cannot take the local file's place; empty when it can. It must
// be a whole layout database: every table the opening needs, every table and column the local
// file holds (a copy another program dropped a header or picture table or column from would lose
// those rows and values), and every page readable.
QString layoutDatabaseProblem(const QString& path, const QString& local)
{
    const QString damaged = QStringLiteral("ファイルが壊れているか、レイアウトDBではありません。");
    if (layoutfile::FileFormat(path) <= 0) return damaged;
    QStringList needed;
    for (const layoutdb::TableName& t : layoutdb::kOpenOrder) needed << QString::fromUtf8(t.name);
    // The local file's columns that hold a value: a copy without one of them would lose it.
    std::vector<std::pair<QString, QStringList>> own;
    if (!local.isEmpty() && QFileInfo(local).isFile() && layoutfile::FileFormat(local) > 0) {
        try {
            db::Database file;
            file.open(local, db::Database::ReadOnly);
            for (const QString& t : file.tableNames()) {
                if (!needed.contains(t, Qt::CaseInsensitive)) needed << t;
                QStringList used;
                const db::TableDef def = file.tableDef(t);
                for (const db::FieldInfo& f : def.fields()) {
                    // A name that cannot stand in brackets counts as holding values.
                    const bool plain = !(t + f.name).contains(QLatin1Char('[')) && !(t + f.name).contains(QLatin1Char(']'));
                    if (!plain || file.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE [%2] IS NOT NULL").arg(t, f.name)).toInt() > 0)
                        used << f.name;
                }
                own.emplace_back(t, used);
            }
        } catch (const db::DbError&) {
            // A local file that cannot be read has nothing to keep: the nine tables decide.
            own.clear();
        }
    }
    try {
        db::Database file;
        file.open(path, db::Database::ReadOnly);
        for (const QString& t : std::as_const(needed))
            if (file.findTable(t).isEmpty()) return QStringLiteral("テーブル「%1」がありません。").arg(t);
        for (const auto& [table, used] : own) {
            const db::TableDef theirs = file.tableDef(file.findTable(table));
            for (const QString& column : used)
                // The row table's link column is added to an older copy at every start.
                if (theirs.fieldIndex(column) < 0 && column != kRowLink)
                    return QStringLiteral("テーブル「%1」に列「%2」がありません。").arg(table, column);
        }
        return file.checkIntegrity().isEmpty() ? QString() : damaged;
    } catch (const db::DbError&) {
        return damaged;
    }
}

// Where a set is made before it takes its name under "未送信" (never read as a set, never sent).
QString keptSetStaging() { return userFile(QStringLiteral("未送信.making")); }

// A new folder's name under "未送信" for a set kept aside now: an earlier set of the same second is
// never written into or removed.
QString newKeptFolder(const QString& suffix = QString())
{
    const QString stem = userFile(QStringLiteral("未送信/") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")) + suffix);
    QString folder = stem;
    for (int n = 2; QFileInfo::exists(folder); ++n) folder = stem + QStringLiteral("-%1").arg(n);
    return folder;
}

// What a library file that cannot be used holds, as far as it can be read: Entries when it holds
// user layouts or header entries, Empty when it is a whole database that holds none, Unknown when
// what it holds cannot be told (no database, cut short, damaged pages).
enum class CopyHolds { Entries, Empty, Unknown };
CopyHolds copyHolds(const QString& path)
{
    if (layoutfile::FileFormat(path) <= 0) return CopyHolds::Unknown;  // empty, or no database at all
    try {
        db::Database file;
        file.open(path, db::Database::ReadOnly);
        const QString layouts = file.findTable(QStringLiteral("レイアウト")), headers = file.findTable(QStringLiteral("ヘッダーライブラリ"));
        if ((!layouts.isEmpty() &&
             file.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE [レイアウトコード] >= 100").arg(layouts)).toInt() > 0) ||
            (!headers.isEmpty() && file.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(headers)).toInt() > 0))
            return CopyHolds::Entries;
        // None found: only a layout database read whole holds none for sure.
        return !layouts.isEmpty() && file.checkIntegrity().isEmpty() ? CopyHolds::Empty : CopyHolds::Unknown;
    } catch (const db::DbError&) {
        return CopyHolds::Unknown;
    }
}

// Moves a server copy that cannot take the local file's place, but holds layouts other users may
// have saved, into a folder of its own under "未送信" (where its layouts can be taken back): the
// folder, or empty when it could not be kept. The same server version (stamp) is kept once: a
// later start finds the folder that holds it.
QString keepServerCopyAside(const QString& copy, const QString& stamp)
{
    const QString kept = userFile(QStringLiteral("未送信"));
    const QString note = QStringLiteral("/Layout2.pho.server");
    if (!stamp.isEmpty())
        for (const QString& set : QDir(kept).entryList({QStringLiteral("*-サーバー*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            QByteArray text;
            const QString folder = kept + QLatin1Char('/') + set;
            if (ReadLibraryFile(folder + note, &text) && QString::fromUtf8(text).trimmed() == stamp && QFileInfo(folder + QStringLiteral("/Layout2.pho")).isFile())
                return folder;
        }
    const QString folder = newKeptFolder(QStringLiteral("-サーバー"));
    if (!QDir().mkpath(folder) || !QFile::rename(copy, folder + QStringLiteral("/Layout2.pho"))) {
        QDir().rmdir(folder);
        return QString();
    }
    if (!WriteLibraryFile(folder + note, stamp.toUtf8() + "\n"))
        qCWarning(lcLayout).noquote() << "cannot note which server copy" << folder << "holds:" << LastWriteFailure();
    return folder;
}

std::optional<QString> serverBase();

// Downloads a stored file into a temporary file beside the target, checks it and only then puts
// it in place; otherwise the local file stays as it was. ZaVE's result, or ZAVE_SERVER_DAMAGED for
// a copy that is no sound layout database. Only a copy that may be replaced sets `damaged`: one
// brought here whole whose entries are kept aside or that holds none, or one whose entries could
// not be read but which is the very copy the local library came from (`base`). Any other copy
// that could not be read (gone, no file, empty, cut short, or not brought here) may hold what
// another user saved: nothing goes over it, and `unread` says why. Either is told once a start
// (`told`). stamp: the server version looked at (ZaVEFileStamp), also when it could not be used.
int downloadChecked(const QString& name, const QString& target, bool* damaged, bool* told, QString* stamp = nullptr,
                    QString* notKept = nullptr, const std::optional<QString>& base = std::nullopt, QString* unread = nullptr)
{
    const QString temp = target + QStringLiteral(".download");
    MoveAsideNonFile(temp);
    QFile::remove(temp);
    QString seen;
    int r = ZaVEFileDownLoad(kDb, ZAVE_TABLE_FILES, name, temp, &seen);
    if (stamp) *stamp = seen;
    QString why;
    bool replaceable = false, notRead = false;
    if (r == ZAVE_OK) {
        const QString problem = layoutDatabaseProblem(temp, target);
        if (!problem.isEmpty()) {
            why = QStringLiteral("サーバーのレイアウトDB(%1)が壊れているため、使用できません。").arg(name);
            if (problem.startsWith(QStringLiteral("テーブル"))) why += QStringLiteral("\r\n") + problem;
            r = ZAVE_SERVER_DAMAGED;
            switch (copyHolds(temp)) {
            case CopyHolds::Entries:
                // Layouts and headers other users saved are never thrown away with it: the copy is
                // kept aside before this computer's library goes over it, or the lock is refused.
                if (const QString aside = keepServerCopyAside(temp, seen); !aside.isEmpty()) {
                    replaceable = true;
                    why += QStringLiteral("\r\nサーバーのレイアウトDBは、次のフォルダーに残しています（「未送信から戻す」でレイアウトを戻せます）。\r\n") +
                           QDir::toNativeSeparators(aside);
                } else {
                    r = kServerCopyNotKept;
                    why += QStringLiteral("\r\nサーバーのレイアウトDBを別のフォルダーに残すことができないため、このパソコンのレイアウトDBはサーバーへ保存しません。");
                    if (notKept) *notKept = why;
                }
                break;
            case CopyHolds::Empty: replaceable = true; break;
            case CopyHolds::Unknown: notRead = true; break;
            }
        }
    } else if (r == ZAVE_SERVER_DAMAGED || r == ZAVE_STORAGE_ERROR) {
        why = r == ZAVE_SERVER_DAMAGED ? QStringLiteral("サーバーのレイアウトDB(%1)が壊れているため、使用できません。").arg(name)
                                       : QStringLiteral("サーバーのレイアウトDB(%1)を読み込めないため、使用できません。").arg(name);
        notRead = true;
    } else if (r == ZAVE_LOCAL_FILE_ERROR) {
        why = QStringLiteral("サーバーのレイアウトDB(%1)をこのパソコンのフォルダー「%2」へ写せないため、使用できません。")
                  .arg(name, QDir::toNativeSeparators(QFileInfo(target).absolutePath()));
    }
    // What a copy that could not be read holds is known here only where the local library came
    // from that very copy (or was sent as it): then it goes back over it, as a sound one would.
    QString wait;
    if (notRead) {
        if (!seen.isEmpty() && base && *base == seen) {
            replaceable = true;
        } else if (unread) {
            *unread = why;
            wait = QStringLiteral("\r\nサーバーのレイアウトDBには他のユーザーが保存した内容があるかもしれないため、読み込めるようになるまで、"
                                  "このパソコンからレイアウトDBを変更することはできません。");
        }
    }
    if (!why.isEmpty()) {
        qCWarning(lcLayout).noquote() << "the server's" << name << "cannot be used (" << r << "); the local copy is kept";
        if (damaged && replaceable) *damaged = true;
        if (!*told) {
            *told = true;
            const bool local = QFileInfo(target).isFile();
            MessageBoxEx(why + (local ? QStringLiteral("\r\nこのパソコンのレイアウトDB(%1)をそのまま使います。").arg(QFileInfo(target).fileName())
                                      : QString()) + wait,
                         MB_OK | MB_ICONWARNING, kStartTitle);
        }
    }
    if (r == ZAVE_OK && !replaceFile(temp, target)) r = ZAVE_LOCAL_FILE_ERROR;
    QFile::remove(temp);
    return r;
}

// The server's note of the identities of the library's entries, brought beside the library just
// taken. A note that describes that very file is used as it is; one of an earlier state (a send
// that carried none: a build that keeps none, or a note that could not be written) still tells
// what each entry was then, so the next send renews only entries whose rows differ from it. The
// note known here stays where it describes the file, or where the server has none.
void downloadEntryIds()
{
    const QString note = userFile(kName + QStringLiteral(".ids")), temp = note + QStringLiteral(".download");
    MoveAsideNonFile(temp);
    QFile::remove(temp);
    QByteArray text, here;
    const bool got = ZaVEFileDownLoad(kDb, ZAVE_TABLE_FILES, kIdsName, temp) == ZAVE_OK && ReadLibraryFile(temp, &text);
    QFile::remove(temp);
    const QByteArray digest = LibraryFileDigest(userFile(kName));
    const bool hereDescribes = ReadLibraryFile(note, &here) && !digest.isEmpty() && ParsePictureStates(here).value(QStringLiteral("D")).toLatin1() == digest;
    if (!got || hereDescribes) return;
    if (!WriteLibraryFile(note, text, userFile(kName))) qCWarning(lcLayout).noquote() << "cannot keep the server's note of the entries' identities:" << LastWriteFailure();
}

// Copies the library as it stands under the file's read lock, so that no commit of the program
// that writes it is half in the copy; the read lock is let go at once.
bool snapshotLibrary(const QString& from, const QString& to)
{
    try {
        db::Database file;
        file.open(from, db::Database::Shared);
        file.beginTransaction();
        file.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        const bool copied = CopyLibraryFile(from, to, from);
        file.rollbackTransaction();
        return copied;
    } catch (const db::DbError& e) {
        qCWarning(lcLayout).noquote() << "the layout library cannot be read:" << e.message();
        return false;
    }
}

// Adds the columns of the component's user library that a table of the file lacks (a copy that
// lost a header column elsewhere): the readers and writers then meet every column they name.
// Nothing that is there changes; a missing table stays a failure of the opening; a file that
// cannot be completed is left as it is.
void completeLibrary(const QString& path)
{
    if (!QFileInfo(path).isFile()) return;
    try {
        db::Database file;
        file.open(path, db::Database::Shared);
        db::Transaction t(file);
        int added = 0;
        for (const quorlan::TableSchema* schema : quorlan::QuorlanCatalogue::tablesOf(quorlan::UserLibrary)) {
            const QString table = file.findTable(schema->name);
            if (table.isEmpty()) continue;
            const db::TableDef have = file.tableDef(table);
            for (const db::FieldInfo& f : schema->fields) {
                if (have.fieldIndex(f.name) >= 0) continue;
                file.addField(table, f);
                ++added;
            }
        }
        if (added > 0) {
            t.commit();
            qCInfo(lcLayout).noquote() << "the user layout library got" << added << "columns it lacked";
        }
    } catch (const db::DbError& e) {
        qCWarning(lcLayout).noquote() << "the user layout library cannot be completed:" << e.message();
    }
}

QString openFailureReason(int code)
{
    switch (code) {
    case QrFileMissing: return QStringLiteral("ファイルが見つかりません。");
    case QrFileDamaged: return QStringLiteral("ファイルが壊れているか、レイアウトDBではありません。");
    case QrFileInUse: return QStringLiteral("ファイルが他のプログラムで使用中か、アクセス権がありません。");
    default: return QStringLiteral("エラーコード %1").arg(code);
    }
}

// Each picture of the folder (a regular file, by name) with its size and time. A link is no
// picture of ours (its target is never read, sent or compared) and a folder holds none (what is in
// it is no picture the rows can name): each is named in notFiles, unless it is a folder the
// server's copy holds files under (a stored folder of an earlier build, `stored`).
PictureStates pictureStates(const QString& folder, QStringList* notFiles = nullptr, const std::optional<PictureStates>& stored = std::nullopt)
{
    PictureStates states;
    QSet<QString> storedFolders;
    if (stored)
        for (auto it = stored->cbegin(); it != stored->cend(); ++it)
            if (it.key().contains(QLatin1Char('/'))) storedFolders.insert(it.key().section(QLatin1Char('/'), 0, 0));
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!f.isSymLink() && f.isFile()) {
            states.insert(f.fileName(), QString::number(f.size()) + QLatin1Char(':') + QString::number(f.lastModified().toMSecsSinceEpoch()));
            continue;
        }
        if (notFiles && !(f.isDir() && !f.isSymLink() && storedFolders.contains(f.fileName()))) *notFiles << f.fileName();
    }
    return states;
}

// Whether what is at path is something other than a regular file (a link, also one to nothing, a
// folder, a pipe): no picture is written there or through it.
bool notAFile(const QString& path)
{
    const QFileInfo f(path);
    return f.isSymLink() || (f.exists() && !f.isFile());
}

// The pictures as they stood when the local library last came from the server or went to it: a
// picture whose size and time still match was not changed by this computer and never goes up
// over what another user stored; one gone since was deleted here. nullopt when not known.
QString pictureBaseMark() { return userFile(kName + QStringLiteral(".pictures")); }
std::optional<PictureStates> pictureBase()
{
    QByteArray text;
    if (!ReadLibraryFile(pictureBaseMark(), &text)) return std::nullopt;
    return ParsePictureStates(text);
}
void setPictureBase(const PictureStates& states)
{
    if (!WriteLibraryFile(pictureBaseMark(), PictureStatesText(states), userFile(kName)))
        qCWarning(lcLayout).noquote() << "cannot note the pictures the library came with:" << LastWriteFailure();
}

// The picture files (by name, case folded) the library's rows name: a picture one of them names
// is never taken from the server. nullopt when the library cannot be read.
std::optional<QSet<QString>> namedPictures(const QString& library)
{
    const QString column = QStringLiteral("ファイル名");
    try {
        db::Database file;
        file.open(library, db::Database::ReadOnly);
        QSet<QString> names;
        for (const QString& t : file.tableNames()) {
            if (file.tableDef(t).fieldIndex(column) < 0) continue;
            auto rs = file.openRecordset(QStringLiteral("SELECT DISTINCT [%1] FROM [%2]").arg(column, t), db::RecordsetType::Snapshot);
            for (; !rs->isEOF(); rs->moveNext()) {
                QString name = rs->value(0).toString().trimmed();
                name.replace(QLatin1Char('\\'), QLatin1Char('/'));
                if (!name.isEmpty()) names.insert(name.section(QLatin1Char('/'), -1).toCaseFolded());
            }
        }
        return names;
    } catch (const db::DbError& e) {
        qCWarning(lcLayout).noquote() << "the pictures the library names cannot be read:" << e.message();
        return std::nullopt;
    }
}

// The pictures the layout editor made in STPIC since the layout's last save, by name (its note
// "STPIC_MADE"): no saved library's own.
QSet<QString> editorMadePictures()
{
    QByteArray text;
    QSet<QString> names;
    if (!ReadLibraryFile(userFile(QStringLiteral("STPIC_MADE")), &text)) return names;
    const PictureStates made = ParsePictureStates(text);
    for (auto it = made.cbegin(); it != made.cend(); ++it)
        if (!it.key().isEmpty() && !it.key().contains(QLatin1Char('/'))) names.insert(it.key());
    return names;
}

// The pictures the layout editor kept in "STPIC_BACK" (the saved library's own, which it took out
// of STPIC or wrote over since), by name with size and time; a link is no file of ours.
PictureStates editorKeptPictures(const QString& folder)
{
    PictureStates states;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!f.isSymLink() && f.isFile())
            states.insert(f.fileName(), QString::number(f.size()) + QLatin1Char(':') + QString::number(f.lastModified().toMSecsSinceEpoch()));
    return states;
}

// A run that ended inside the layout editor (killed, crashed, power gone) left in "STPIC_BACK" the
// pictures the editor took out of STPIC or wrote over since the last save: the saved library's
// own. They go back, with their times, before anything is compared with or sent to the server.
void putBackUnfinishedPictures()
{
    const QString back = userFile(QStringLiteral("STPIC_BACK")), pictures = userFile(QStringLiteral("STPIC"));
    // The pictures it made go, unless the saved library names one of them.
    if (const QSet<QString> made = editorMadePictures(); !made.isEmpty()) {
        if (const auto named = namedPictures(userFile(kName))) {
            for (const QString& name : made) {
                const QFileInfo f(pictures + QLatin1Char('/') + name);
                if (named->contains(name.toCaseFolded()) || !f.isFile() || f.isSymLink()) continue;
                if (QFile::remove(f.filePath())) qCInfo(lcLayout).noquote() << "took away" << name << "that an unfinished run of the editor made";
            }
            QFile::remove(userFile(QStringLiteral("STPIC_MADE")));
        }
    }
    const QFileInfoList kept = QDir(back).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    if (kept.isEmpty()) return;
    QDir().mkpath(pictures);
    for (const QFileInfo& f : kept) {
        if (f.isSymLink() || !f.isFile()) continue;  // no file of ours: never followed
        const QString target = pictures + QLatin1Char('/') + f.fileName(), temp = target + QStringLiteral(".putback");
        QFile::remove(temp);
        bool ok = QFile::copy(f.filePath(), temp) && QFileInfo(temp).size() == f.size();
        if (ok) {
            QFile copy(temp);
            ok = copy.open(QIODevice::ReadWrite) && copy.setFileTime(f.lastModified(), QFileDevice::FileModificationTime);
        }
        ok = ok && (!QFileInfo::exists(target) || QFile::remove(target)) && QFile::rename(temp, target);
        if (ok) {
            QFile::remove(f.filePath());
            qCInfo(lcLayout).noquote() << "put back" << f.fileName() << "that an unfinished run of the editor took out";
        } else {
            QFile::remove(temp);
            qCWarning(lcLayout).noquote() << "cannot put back" << f.filePath();
        }
    }
}

bool carryingOut()
{
    QString value;
    ZaVEGetRegData(QStringLiteral("bCarrying"), value);
    return TrimAtNull(value) != QLatin1String("0");
}

// The name of a running process of this computer ("" when it cannot be told).
QString programName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
}

const QString kOtherUserRefusal =
    QStringLiteral("他のユーザーがレイアウト作成中のため、レイアウト作成機能を使用できません。") + QLatin1Char('\r') +
    QStringLiteral("レイアウトを作成する場合には、他のユーザがレイアウト作成を終了したことを") + QLatin1Char('\r') +
    QStringLiteral("ご確認の上、最新の状態に更新するために、一旦レイアウト選択画面を終了し、") + QLatin1Char('\r') +
    QStringLiteral("起動し直して下さい。");

QString serverFolderText() { return QDir::toNativeSeparators(ZaVEServerRoot()); }

// Why the server cannot be reached; empty when it can.
QString serverUnreachable() { return ZaVEServerStateText(); }

// Why the server took no write, as far as can be seen from here; `need` is what was to be stored.
QString serverWriteProblem(qint64 need)
{
    const QString root = ZaVEServerRoot();
    if (const QString away = serverUnreachable(); !away.isEmpty()) return away;
    const QStorageInfo disk(root);
    const QFileInfo db(root + QLatin1Char('/') + QLatin1String(kZaVEServerDbName));
    if ((disk.isValid() && disk.isReadOnly()) || !QFileInfo(root).isWritable() || !db.isWritable())
        return QStringLiteral("サーバーのフォルダー「%1」は読み取り専用か、書き込む権限がありません。").arg(serverFolderText());
    if (disk.isValid() && disk.bytesAvailable() < need + (1 << 20))
        return QStringLiteral("サーバーのフォルダー「%1」のディスクに空きがありません（空き %2 KB）。")
            .arg(serverFolderText(), QString::number(disk.bytesAvailable() / 1024));
    return QStringLiteral("サーバーのフォルダー「%1」に書き込めません。").arg(serverFolderText());
}

// What a library upload and its picture folder take on the server.
qint64 librarySize()
{
    qint64 size = QFileInfo(userFile(kName)).size();
    for (const QFileInfo& f : QDir(userFile(QStringLiteral("STPIC"))).entryInfoList(QDir::Files | QDir::Hidden)) size += f.size();
    return size;
}

// Why an upload of the library failed, by ZaVE's result.
QString uploadProblem(int result)
{
    switch (result) {
    case ZAVE_BAD_ARGUMENT: return QStringLiteral("固定画像のフォルダーに、サーバーへ保存できない名前のファイルがあります。");
    case ZAVE_LOCAL_FILE_ERROR: return QStringLiteral("このパソコンのレイアウトDBか固定画像を読み込めません。");
    case ZAVE_LOCKED: return QStringLiteral("他のユーザーがレイアウト作成中です。");
    case kServerChanged:
        return QStringLiteral("このパソコンがサーバーのレイアウトDBを読み込んだ後に、他のユーザーがサーバーへ保存しています。");
    case kOriginUnknown:
        return QStringLiteral("このパソコンのレイアウトDBが、サーバーのどのレイアウトDBから作られたか分かりません。");
    default: return serverWriteProblem(librarySize());
    }
}

// A saved library not yet on the server is marked by this file beside it: the next start keeps the
// local file and sends it instead of taking the server's older copy. Only a file is the mark.
QString unsentMark() { return userFile(kName + QStringLiteral(".unsent")); }
bool unsentMarked() { return QFileInfo(unsentMark()).isFile() && !QFileInfo(unsentMark()).isSymLink(); }
void setUnsent(bool unsent)
{
    const QString path = unsentMark();
    // Something else under the mark's name (a folder, a link) would keep the mark from being
    // written or taken away: it goes aside, kept.
    if (!QDir().rmdir(path) && !MoveAsideNonFile(path)) qCWarning(lcLayout).noquote() << "cannot move aside" << path;
    const QString origin = userFile(kName + QStringLiteral(".origin"));
    if (!unsent) {
        if (QFileInfo(path).isFile() && !QFile::remove(path)) qCWarning(lcLayout).noquote() << "cannot remove" << path;
        for (const QString& f : {origin, origin + QStringLiteral(".ids")}) {
            MoveAsideNonFile(f);
            QFile::remove(f);
        }
        return;
    }
    // The first unsent save: the library as it came from the server (or was last sent) is kept
    // beside it, so that a set kept aside later can tell this computer's changes from the layouts
    // other users deleted or changed since. Written before the save's commit, so it is that copy.
    if (!QFileInfo(path).isFile()) {
        if (!snapshotLibrary(userFile(kName), origin)) QFile::remove(origin);
        // With the identities of its entries (a note of another state describes nothing there).
        MoveAsideNonFile(origin + QStringLiteral(".ids"));
        QFile::remove(origin + QStringLiteral(".ids"));
        if (QByteArray ids; ReadLibraryFile(userFile(kName + QStringLiteral(".ids")), &ids)) WriteLibraryFile(origin + QStringLiteral(".ids"), ids, origin);
    }
    if (!WriteLibraryFile(path, "unsent\n", userFile(kName)))
        qCWarning(lcLayout).noquote() << "cannot mark the library as not sent:" << LastWriteFailure();
}

// Which server copy of the library the local file came from or was last sent as (ZaVEFileStamp;
// empty: the server held none). nullopt when it is not known.
QString baseMark() { return userFile(kName + QStringLiteral(".base")); }
// What this program last wrote or read at the mark, by its path: something put at the mark's name
// since that is no file (a link, a pipe, a folder) does not change which copy the library came
// from, and the next write moves it aside.
QHash<QString, QString>& knownBases()
{
    static QHash<QString, QString> known;
    return known;
}
std::optional<QString> serverBase()
{
    QByteArray text;
    const QString mark = baseMark();
    if (!ReadLibraryFile(mark, &text)) {
        const QFileInfo at(mark);
        if ((at.exists() || at.isSymLink()) && knownBases().contains(mark)) return knownBases().value(mark);
        return std::nullopt;
    }
    const QString base = QString::fromUtf8(text).trimmed();
    knownBases().insert(mark, base);
    return base;
}
void setServerBase(const std::optional<QString>& stamp)
{
    knownBases().remove(baseMark());
    if (!stamp) {
        MoveAsideNonFile(baseMark());
        QFile::remove(baseMark());
        return;
    }
    if (WriteLibraryFile(baseMark(), stamp->toUtf8() + "\n", userFile(kName))) knownBases().insert(baseMark(), *stamp);
    else qCWarning(lcLayout).noquote() << "cannot note which server copy the library came from:" << LastWriteFailure();
}
// The stamp of the server's library as the open change set sees it: empty when there is none,
// nullopt when it cannot be read.
std::optional<QString> serverStamp()
{
    QString stamp;
    const int r = ZaVEFileStamp(kDb, ZAVE_TABLE_FILES, kName, stamp);
    if (r == ZAVE_OK || r == ZAVE_NOT_ON_SERVER) return stamp;
    return std::nullopt;
}
// Whether the server's library is still the copy the local one came from (the change set open).
bool serverUnchanged()
{
    const auto base = serverBase();
    const auto now = serverStamp();
    return base && now && *base == *now;
}
// A refusal for want of the server holds only while it is away: the next change asks again.
const QString kCheckAndRetry = QStringLiteral("サーバーを確かめた上で、もう一度操作して下さい。");
const QString kCheckServer = QStringLiteral("サーバーのフォルダー（空き容量、書き込みの権限）を確かめてから、起動し直して下さい。");
// What to look at before the next start: this computer's files when they were the cause.
QString whatToCheck(int result)
{
    if (result == ZAVE_BAD_ARGUMENT || result == ZAVE_LOCAL_FILE_ERROR)
        return QStringLiteral("このパソコンの固定画像のフォルダー「%1」（ファイル名）とレイアウトDBを確かめてから、起動し直して下さい。")
            .arg(QDir::toNativeSeparators(userFile(QStringLiteral("STPIC"))));
    return kCheckServer;
}
QString whatNext(int result)
{
    return QStringLiteral("保存した内容はこのパソコンのレイアウトDBに残っています。次にレイアウト作成を起動したときに、サーバーへ保存し直します。\r\n") +
           whatToCheck(result);
}
}  // namespace

Layout::Layout() = default;

Layout::~Layout() { stopKeptSweep(); }

bool Layout::unsentLibrary() { return unsentMarked(); }

void Layout::showCloseFailure(const char* marker, int result, const char* title)
{
    MessageBoxEx(QStringLiteral("UserDBのクローズに失敗しました") + QString::fromLatin1(marker) + QStringLiteral("！(") +
                     QString::number(result) + QLatin1Char(')'),
                 MB_OK | MB_ICONERROR, QString::fromLatin1(title));
}

QuorlanRecordset& Layout::recordset(int table)
{
    static QuorlanRecordset none;
    if (table >= 0 && table <= 8) return m_user[table];
    if (table >= layoutdb::kTemplateOffset && table <= layoutdb::kTemplateOffset + 8)
        return m_template[table - layoutdb::kTemplateOffset];
    none.reset();
    return none;
}

bool Layout::openTables(int offset, std::array<int, 9>& results)
{
    clsQuorlan& q = LayoutQuorlan();
    bool all = true;
    for (size_t i = 0; i < layoutdb::kOpenOrder.size(); ++i) {
        const int table = layoutdb::kOpenOrder[i].table + offset;
        int error = 0;
        results[i] = q.OpenTable(table, recordset(table), error);
        all = all && results[i] == QrOk;
    }
    return all;
}

bool Layout::OpenLayoutDB()
{
    m_saveFlg = false;
    m_lockNotHeld = true;
    m_open = false;
    m_unsentTold = false;
    m_keptAsideNow.clear();
    m_keptAsideText.clear();
    guardFolder();
    if (m_otherProgram.pid == 0) {
        putBackUnfinishedPictures();
        putBackUnfinishedTakeBack();
        DownLoadLayoutFile();
        ConvertLayoutFile97To2000();
        CheckLayoutDb_Ver();
        completeLibrary(userFile(kName));
    } else {
        // Another program of this computer works on these files: replacing or converting them now
        // would pull them from under it. They are read as they stand; nothing is changed.
        qCWarning(lcLayout).noquote() << "the layout library is in use by process" << m_otherProgram.pid << "; not downloaded";
        m_lockTried = false;
        m_serverCopyDamaged = false;
        m_serverCopyUnread.clear();
        m_refusal = {};
        // Read from a private copy: a read of the file itself held for the whole run would keep
        // the other program from committing its saves.
        m_snapshot = std::make_unique<QTemporaryDir>();
        const QString copy = m_snapshot->isValid() ? m_snapshot->filePath(kName) : QString();
        if (!copy.isEmpty() && snapshotLibrary(userFile(kName), copy)) {
            LayoutQuorlan().SetUserLibraryFile(copy);
        } else {
            qCWarning(lcLayout).noquote() << "cannot copy the layout library to read it";
            m_snapshot.reset();
            MessageBoxEx(QStringLiteral("Layoutオープンエラー") + QStringLiteral("\r\n") + QDir::toNativeSeparators(userFile(kName)) +
                             QStringLiteral("\r\n") + openFailureReason(QrFileInUse),
                         MB_OK | MB_ICONERROR, QStringLiteral("Layout,Templateエラー"));
            return false;
        }
    }

    if (!openLibrary()) return false;
    m_open = true;
    tellKeptAside();
    tellKeptLeft();
    // Sets kept aside with nothing left to offer go, while the window comes up.
    sweepKept();
    return true;
}

bool Layout::openLibrary()
{
    clsQuorlan& q = LayoutQuorlan();
    QString name;
    int flag = 0;
    for (const int number : {layoutdb::UserDatabase, layoutdb::TemplateDatabase}) {
        const int r = q.OpenDatabase(number, name, flag);
        if (r != QrOk) {
            const QString path = q.databasePath(number, QString());
            q.CloseDatabase(layoutdb::UserDatabase, 1);
            MessageBoxEx(QStringLiteral("Layoutオープンエラー") + QStringLiteral("\r\n") + path + QStringLiteral("\r\n") +
                             openFailureReason(r),
                         MB_OK | MB_ICONERROR, QStringLiteral("Layout,Templateエラー"));
            return false;
        }
    }
    for (const int offset : {0, layoutdb::kTemplateOffset}) {
        std::array<int, 9> results{};
        if (openTables(offset, results)) continue;
        QStringList failed, codes;
        for (size_t i = 0; i < results.size(); ++i) {
            if (results[i] != QrOk) failed << QString::fromUtf8(layoutdb::kOpenOrder[i].name);
            codes << QString::number(results[i]);
        }
        MessageBoxEx(QLatin1Char('[') + failed.join(QLatin1Char(',')) + QStringLiteral(" テーブル]のオープンに失敗しました") +
                         QStringLiteral("\r\n") + codes.join(QLatin1Char('-')),
                     MB_OK | MB_ICONWARNING,
                     offset == 0 ? QStringLiteral("OpenLayoutDB(Layout.pho)") : QStringLiteral("OpenLayoutDB(Template.pho)"));
        for (auto& rs : m_user) rs.reset();
        for (auto& rs : m_template) rs.reset();
        q.CloseDatabase(layoutdb::TemplateDatabase, 1);
        q.CloseDatabase(layoutdb::UserDatabase, 1);
        return false;
    }
    return true;
}

// The sweep of kept sets reads the tables too: stopped before they go.
void Layout::closeTables()
{
    stopKeptSweep();
    clsQuorlan& q = LayoutQuorlan();
    for (const int offset : {0, layoutdb::kTemplateOffset})
        for (const auto& t : layoutdb::kOpenOrder) q.CloseTable(t.table + offset);
    for (auto& rs : m_user) rs.reset();
    for (auto& rs : m_template) rs.reset();
}

bool Layout::catchUpWithServer()
{
    clsQuorlan& q = LayoutQuorlan();
    closeTables();
    // Nothing was saved without the lock: the files are let go as they are.
    q.CloseDatabase(layoutdb::UserDatabase, 0);
    q.CloseDatabase(layoutdb::TemplateDatabase, 0);
    m_open = false;
    m_keptAsideNow.clear();
    m_keptAsideText.clear();
    putBackUnfinishedPictures();
    putBackUnfinishedTakeBack();
    DownLoadLayoutFile();
    ConvertLayoutFile97To2000();
    CheckLayoutDb_Ver();
    completeLibrary(userFile(kName));
    m_libraryReread = true;
    if (!openLibrary()) return false;
    m_open = true;
    tellKeptAside();
    tellKeptLeft();
    sweepKept();
    return true;
}

void Layout::CloseLayoutDB()
{
    clsQuorlan& q = LayoutQuorlan();
    closeTables();
    const std::shared_ptr<db::Database> file = q.database(layoutdb::UserDatabase);
    // As at every save: marked before the commit that makes the last changes the file's.
    // Also without the lock (the server away when it was asked): the next start must not take the
    // server's copy over what this run saved. A second program's private copy is no one's.
    if (m_saveFlg && m_otherProgram.pid == 0 && file && file->isWriting()) setUnsent(true);
    const int user = q.CloseDatabase(layoutdb::UserDatabase, 0);
    const QString closeError = q.LastError();
    if (user != QrOk && q.isDatabaseOpen(layoutdb::UserDatabase)) {
        // The last changes cannot be written: said, and let go here rather than left to the
        // program's end.
        tellNotKept(q.LastEngineError());
        q.CloseDatabase(layoutdb::UserDatabase, 1);
    }
    q.CloseDatabase(layoutdb::TemplateDatabase, 0);
    m_open = false;
    struct Unguard {
        Layout* l;
        ~Unguard()
        {
            l->m_folderGuard.reset();
            l->m_otherProgram = {};
            LayoutQuorlan().SetUserLibraryFile(QString());
            l->m_snapshot.reset();
        }
    } unguard{this};
    if (user == QrOk) {
        UpLoadLayoutFile();
    } else if (!m_lockNotHeld) {
        // The file could not be kept: nothing goes to the server, but the lock is let go.
        qCWarning(lcLayout).noquote() << "the user layout library could not be closed:" << closeError;
        ZaVEOpen(kDb);
        ZaVETblOpen(kDb, ZAVE_TABLE_FILES);
        ZaVETableLock(kDb, ZAVE_TABLE_FILES, ZAVE_LOCK_RELEASE);
        ZaVETblClose(kDb, ZAVE_TABLE_FILES);
        ZaVEClose(kDb, ZAVE_CLOSE_COMMIT);
        m_lockNotHeld = true;
    }
}

bool Layout::KeepSaved(bool* committed)
{
    if (committed) *committed = false;
    const std::shared_ptr<db::Database> user = LayoutQuorlan().database(layoutdb::UserDatabase);
    if (!user) return true;
    // Marked before the commit: a run killed right after it has its save sent by the next start
    // instead of replaced by the server's older copy.
    // So is a save made without the lock: nothing of it goes up now, and the next start sends it
    // or keeps it aside instead of taking the server's copy over it.
    if (m_saveFlg && m_otherProgram.pid == 0 && user->inTransaction()) setUnsent(true);
    try {
        if (user->inTransaction()) {
            user->commitTransaction();
            db::testing::killPoint(QStringLiteral("layout-library-committed"));
            user->beginTransaction();
        }
    } catch (const db::DbError& e) {
        qCWarning(lcLayout).noquote() << "the saved changes could not be committed:" << e.message();
        tellNotKept(e.number());
        // Taken back, so that nothing is listed that the file does not hold and the file's lock
        // is let go for the other programs.
        try {
            if (user->inTransaction()) user->rollbackTransaction();
            user->beginTransaction();
        } catch (const db::DbError&) {
        }
        // The recordsets still hold the rows taken back: they read the file again.
        clsQuorlan& q = LayoutQuorlan();
        std::array<int, 9> results{};
        for (const auto& t : layoutdb::kOpenOrder) q.CloseTable(t.table);
        openTables(0, results);
        return false;
    }
    if (committed) *committed = true;
    // The next start takes the server's copy: a saved layout reaches it now, so a run that is
    // killed later loses nothing it saved. Without the lock nothing goes up, as at the close.
    if (!m_saveFlg || !lockHeld()) return true;
    return upLoadSaved();
}

void Layout::tellNotKept(int error)
{
    QString why;
    switch (error) {
    case db::ErrTableLocked:
    case db::ErrFileInUse:
    case db::ErrCannotOpen: why = QStringLiteral("他のプログラムがレイアウトDBを使用中です。"); break;
    case db::ErrDiskFull: why = QStringLiteral("ディスクに空きがありません。"); break;
    case db::ErrReadOnly: why = QStringLiteral("レイアウトDBに書き込む権限がありません。"); break;
    default: why = QStringLiteral("エラーコード %1").arg(error); break;
    }
    MessageBoxEx(QStringLiteral("レイアウトDB「%1」に保存できませんでした。").arg(QDir::toNativeSeparators(userFile(kName))) +
                     QStringLiteral("\r\n") + why + QStringLiteral("\r\n保存しようとした内容は取り消しました。"),
                 MB_OK | MB_ICONERROR, QStringLiteral("レイアウト保存"));
}

void Layout::DownLoadLayoutFile()
{
    m_lockTried = false;
    m_serverCopyDamaged = false;
    m_refusal = {};
    m_serverCopyRefusal.clear();
    m_serverCopyUnread.clear();
    const char* title = "DownLoadLayoutFile";
    const int opened = ZaVEOpen(kDb);
    const bool connected = opened == ZAVE_OK;
    if (connected) {
        ZaVETblOpen(kDb, ZAVE_TABLE_FILES);
        ZaVETblOpen(kDb, ZAVE_TABLE_FOLDER);
    }
    auto close = [&](const char* marker) {
        if (!connected) return;
        ZaVETblClose(kDb, ZAVE_TABLE_FILES);
        ZaVETblClose(kDb, ZAVE_TABLE_FOLDER);
        if (const int c = ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK); c != ZAVE_OK) showCloseFailure(marker, c, title);
    };
    const QString local = userFile(kName), oldLocal = userFile(kOldName);
    QDir().mkpath(userFolder());
    // Also where an unsent save is kept for want of the server: the lock then reads its copy.
    m_serverUnreadAtStart = opened == ZAVE_NO_SERVER || opened == ZAVE_SERVER_DAMAGED;
    if (unsentMarked()) {
        // A save of an earlier run did not reach the server: the local file is newer than the
        // server's copy and must not be replaced by it (nor its pictures by the server's).
        if (layoutDatabaseProblem(local, QString()).isEmpty()) {
            close("<DB_ROLLBACK>");
            if (sendUnsent()) return;
            // Put aside: the start goes on as any other, with the server's copy.
            return DownLoadLayoutFile();
        }
        setUnsent(false);  // nothing sound is left to send
    }
    if (m_serverUnreadAtStart) {
        // Said at once: the run goes on with this computer's library, and takes the server as soon
        // as it is there (a share mounted late).
        QString away = serverUnreachable();
        if (away.isEmpty()) away = QStringLiteral("(%1)").arg(opened);
        MessageBoxEx(QStringLiteral("サーバーに接続できないため、サーバーのレイアウトDBを読み込めませんでした。") + QStringLiteral("\r\n") + away +
                         (QFileInfo(userFile(kName)).isFile() ? QStringLiteral("\r\nこのパソコンのレイアウトDBをそのまま使います。") : QString()),
                     MB_OK | MB_ICONWARNING, kStartTitle);
    }
    bool told = false;
    const int old = connected ? downloadChecked(kOldName, oldLocal, &m_serverCopyDamaged, &told) : ZAVE_NOT_OPEN;
    if (old != ZAVE_OK) {
        if (connected) {
            QString stamp;
            bool damaged = false;
            const int r = downloadChecked(kName, local, &damaged, &told, &stamp, &m_serverCopyRefusal, serverBase(), &m_serverCopyUnread);
            m_serverCopyDamaged = m_serverCopyDamaged || damaged;
            // The copy the local file now is, or was kept over (a damaged one goes when the lock
            // allows). A copy that could not be read, or not brought here, is not the one the
            // local file came from: the lock is then refused, unless it is.
            if (r == ZAVE_OK || r == ZAVE_NOT_ON_SERVER || damaged) setServerBase(stamp);
            if (r == ZAVE_OK) downloadEntryIds();
        }
        if (!QFileInfo::exists(local)) {
            MessageBoxEx(QStringLiteral("レイアウトDBがサーバーDBに存在しません！"), MB_OK | MB_ICONWARNING, QString::fromLatin1(title));
            close("<DB_ROLLBACK2>");
            return;
        }
    } else if (QFileInfo::exists(oldLocal)) {
        // The server still keeps the file under its old name: from now on only the new name. A
        // copy under the new name that could not be read is never replaced.
        QString unread;
        const int r = downloadChecked(kName, local, nullptr, &told, nullptr, nullptr, std::nullopt, &unread);
        if (r != ZAVE_OK && unread.isEmpty()) replaceFile(oldLocal, local);
        if (unread.isEmpty()) {
            ZaVEDeleteTblData(kDb, ZAVE_TABLE_FILES);
            ZaVEFileUpLoad(kDb, ZAVE_TABLE_FILES, kName, local);
            if (ZaVECommit(kDb) == ZAVE_OK) setServerBase(serverStamp());
        } else {
            m_serverCopyUnread = unread;
        }
    }
    m_notPictures.clear();
    const bool pictured = !connected || downLoadPictures();
    if (!m_notPictures.isEmpty()) tellNotPictures(QStringLiteral("サーバーの固定画像を写しませんでした。"));
    if (!pictured) {
        MessageBoxEx(QStringLiteral("サーバーの固定画像を、このパソコンのフォルダー「%1」へすべて写すことができませんでした。")
                             .arg(QDir::toNativeSeparators(userFile(QStringLiteral("STPIC")))) +
                         QStringLiteral("\r\nこのパソコンの固定画像をそのまま使います。"),
                     MB_OK | MB_ICONWARNING, kStartTitle);
    }
    close("<DB_ROLLBACK>");
}

bool Layout::downLoadPictures()
{
    // The server's pictures come into a folder of their own first: what they are is then known
    // apart from files only this computer has. A picture whose local file has the stored size
    // and time is not copied again.
    const QString pictures = userFile(QStringLiteral("STPIC")), incoming = userFile(QStringLiteral("STPIC.download"));
    m_notPictures.clear();
    QDir(incoming).removeRecursively();
    QDir().mkpath(pictures);
    QList<ZaVEStoredFile> stored;
    const bool listed = ZaVEFolderList(kDb, ZAVE_TABLE_FOLDER, stored) == ZAVE_OK && QDir().mkpath(incoming);
    bool whole = true, flat = true, moved = true;
    QStringList names;
    if (listed) {
        for (const ZaVEStoredFile& f : std::as_const(stored)) {
            if (f.name.contains(QLatin1Char('/'))) {
                flat = false;
                continue;
            }
            names << f.name;
            const QFileInfo local(pictures + QLatin1Char('/') + f.name);
            // A link or a folder at the name stays as it is, and nothing is written through it.
            if (notAFile(local.filePath())) {
                m_notPictures << f.name;
                continue;
            }
            if (local.isFile() && local.size() == f.size && local.lastModified() == f.modified) continue;
            const QString to = incoming + QLatin1Char('/') + f.name;
            if (ZaVEFileDownLoad(kDb, ZAVE_TABLE_FOLDER, f.name, to) != ZAVE_OK) {
                whole = false;
                continue;
            }
            QFile got(to);
            if (got.open(QIODevice::ReadWrite)) got.setFileTime(f.modified, QFileDevice::FileModificationTime);
        }
    } else {
        whole = ZaVEFolderDownLoad(kDb, ZAVE_TABLE_FOLDER, incoming) == ZAVE_OK;
    }
    QDirIterator it(incoming, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        if (!f.isFile()) {
            flat = false;
            continue;
        }
        const QString target = pictures + QLatin1Char('/') + f.fileName();
        if (!listed) names << f.fileName();
        if (notAFile(target)) {
            m_notPictures << f.fileName();
            continue;
        }
        // Takes the name in one step, a file there included (a link put there since is replaced,
        // never written through).
        if (!replaceFile(f.filePath(), target)) moved = false;
    }
    QDir(incoming).removeRecursively();
    // A stored folder inside: taken as before, straight into the folder.
    if (!flat && ZaVEFolderDownLoad(kDb, ZAVE_TABLE_FOLDER, pictures) != ZAVE_OK) whole = false;
    // The server's pictures as this computer now has them, brought or not: none of them goes up
    // again unless changed here. A picture the server no longer has keeps its entry, so that a
    // local copy of one another user deleted is not sent back.
    PictureStates base = pictureBase().value_or(PictureStates());
    const PictureStates now = pictureStates(pictures);
    m_notPictures.removeDuplicates();
    for (const ZaVEStoredFile& f : std::as_const(stored)) names << f.name;
    for (const QString& name : std::as_const(names)) {
        if (now.contains(name)) base.insert(name, now.value(name));
        // A stored folder's files stay noted: the folder is the server's, no file of ours.
        else if (!name.contains(QLatin1Char('/'))) base.remove(name);
    }
    setPictureBase(base);
    return whole && moved;
}

void Layout::guardFolder()
{
    m_otherProgram = {};
    if (m_folderGuard) return;  // held since an earlier open of this run
    QDir().mkpath(userFolder());
    auto guard = std::make_unique<QLockFile>(userFile(kName + QStringLiteral(".lock")));
    guard->setStaleLockTime(0);  // a live holder's lock never goes stale; a dead one's does
    if (guard->tryLock(0)) {
        m_folderGuard = std::move(guard);
        return;
    }
    qint64 pid = 0;
    QString host, app;
    if (guard->error() == QLockFile::LockFailedError && guard->getLockInfo(&pid, &host, &app) &&
        pid != QCoreApplication::applicationPid())
        m_otherProgram = {pid, QFileInfo(app).fileName()};
}

QString Layout::otherProgramRefusal(const OtherProgram& other, const QString& doing)
{
    return QStringLiteral("このパソコンで起動中の別のプログラム「%1」（プロセスID %2）").arg(other.name, QString::number(other.pid)) + doing +
           QStringLiteral("、レイアウト作成機能を使用できません。") + QLatin1Char('\r') +
           QStringLiteral("もう一方のプログラムを終了してから、一旦レイアウト選択画面を終了し、起動し直して下さい。");
}

bool Layout::SetLayoutDBLock()
{
    const QString title = QStringLiteral("レイアウト作成");
    const QString restart = QStringLiteral("一旦レイアウト選択画面を終了し、起動し直して下さい。");
    if (m_otherProgram.pid != 0) {
        MessageBoxEx(otherProgramRefusal(m_otherProgram, QStringLiteral("が同じレイアウトDBを使用しているため")), MB_OK | MB_ICONINFORMATION, title);
        return false;
    }
    if (!m_serverCopyRefusal.isEmpty()) {
        // The server's copy could neither be used nor kept aside: nothing may go over it.
        MessageBoxEx(QStringLiteral("レイアウト作成機能を使用できません。\r\n") + m_serverCopyRefusal + QStringLiteral("\r\n") +
                         QStringLiteral("このパソコンのフォルダー「%1」を確かめた上で、").arg(QDir::toNativeSeparators(userFolder())) + restart,
                     MB_OK | MB_ICONWARNING, title);
        return false;
    }
    QString carrying;
    if (ZaVEGetRegData(QStringLiteral("bCarrying"), carrying) != 1) {
        // A value that cannot be read says why, never that the book is out; the next change asks again.
        const QString away = serverUnreachable();
        MessageBoxEx((away.isEmpty() ? QStringLiteral("本が持ち出し中かどうかを読み込めないため、レイアウト作成機能を使用できません。")
                                     : QStringLiteral("サーバーに接続できないため、レイアウト作成機能を使用できません。") + QLatin1Char('\r') + away) +
                         QLatin1Char('\r') + kCheckAndRetry,
                     MB_OK | MB_ICONWARNING, title);
        return false;
    }
    if (TrimAtNull(carrying) != QLatin1String("0")) {
        MessageBoxEx(QStringLiteral("本の持ち出し中は、この操作を実行できません。"), MB_OK | MB_ICONINFORMATION, title);
        return false;
    }
    bool catchUp = false;
    if (!m_lockTried) {
        m_lockTried = true;
        m_refusal = {};
        if (const int o = ZaVEOpen(kDb); o != ZAVE_OK) {
            m_lockNotHeld = true;
            // A server away for a moment is asked again at the next change.
            m_lockTried = false;
            QString away = serverUnreachable();
            if (away.isEmpty()) away = QStringLiteral("この本がサーバーに登録されていません。(%1)").arg(o);
            m_refusal = {QStringLiteral("サーバーに接続できないため、レイアウト作成機能を使用できません。") + QLatin1Char('\r') + away +
                             QLatin1Char('\r') + kCheckAndRetry,
                         MB_OK | MB_ICONWARNING, title};
        } else {
            ZaVETblOpen(kDb, ZAVE_TABLE_FILES);
            const int r = ZaVETableLock(kDb, ZAVE_TABLE_FILES, ZAVE_LOCK_TAKE);
            m_lockNotHeld = r != ZAVE_OK && r != ZAVE_ALREADY_HELD;  // held already by this process is held
            // A start that could not reach the server noted no copy: where the server holds none
            // there is nothing to go over, as at a start that found none.
            if (!m_lockNotHeld && !serverBase())
                if (const auto now = serverStamp(); now && now->isEmpty()) setServerBase(now);
            // Taken only on the copy this run read: after another user's save since, a change made
            // here would go over theirs. The refusal asks for a restart, which reads the new copy.
            const bool changed = !m_lockNotHeld && !serverUnchanged();
            if (changed) {
                if (r == ZAVE_OK) ZaVETableLock(kDb, ZAVE_TABLE_FILES, ZAVE_LOCK_RELEASE);
                m_lockNotHeld = true;
                // This run never read the server's copy (it was not there at the start), and
                // nobody holds the lock: the start's reading is done now, and the lock asked again.
                if (m_serverUnreadAtStart && r == ZAVE_OK && m_open && !m_catchingUp)
                    catchUp = true;
                // Still unread after that: no other user at work, and said as it is.
                else if (m_serverUnreadAtStart)
                    m_refusal = {QStringLiteral("起動したときにサーバーに接続できなかったため、このパソコンのレイアウトDBはサーバーの最新の状態ではありません。") +
                                     QLatin1Char('\r') + QStringLiteral("レイアウトを作成する場合には、最新の状態に更新するために、") + restart,
                                 MB_OK | MB_ICONINFORMATION, title};
                // The server's copy could not be read: it may hold another user's save, which this
                // computer's library never goes over.
                else if (!m_serverCopyUnread.isEmpty())
                    m_refusal = {QStringLiteral("レイアウト作成機能を使用できません。") + QLatin1Char('\r') +
                                     QString(m_serverCopyUnread).replace(QStringLiteral("\r\n"), QStringLiteral("\r")) + QLatin1Char('\r') +
                                     QStringLiteral("サーバーのレイアウトDBには他のユーザーが保存した内容があるかもしれないため、このパソコンのレイアウトDBで置き換えることはしません。") +
                                     QLatin1Char('\r') +
                                     QStringLiteral("（そのレイアウトDBを最後に読み込んだか保存したパソコンでは、レイアウト作成を行うと、そのパソコンのレイアウトDBをサーバーへ保存し直します。）") +
                                     QLatin1Char('\r') + QStringLiteral("サーバーのレイアウトDBが読み込めるようになってから、") + restart,
                                 MB_OK | MB_ICONWARNING, title};
                // Not known which copy the library came from (its mark could not be read or
                // written): said as it is, never blamed on another user.
                else if (!serverBase())
                    m_refusal = {QStringLiteral("このパソコンのレイアウトDBが、サーバーのどのレイアウトDBから作られたか分からないため、レイアウト作成機能を使用できません。") +
                                     (notAFile(baseMark()) ? QLatin1Char('\r') + QStringLiteral("このパソコンの「%1」がファイルではありません（リンクかフォルダーなど）。")
                                                                                   .arg(QDir::toNativeSeparators(baseMark()))
                                                           : QString()) +
                                     QLatin1Char('\r') + QStringLiteral("このパソコンのフォルダー「%1」を確かめた上で、").arg(QDir::toNativeSeparators(userFolder())) + restart,
                                 MB_OK | MB_ICONWARNING, title};
            }
            // Held by a program of this computer: that program is named, not another user. Held
            // elsewhere: the user and the computer are named, so that someone can be asked.
            ZaVELockOwner owner;
            if (r == ZAVE_LOCKED && ZaVEGetLockOwner(kDb, ZAVE_TABLE_FILES, owner) == ZAVE_OK && owner.pid > 0) {
                if (owner.onThisHost)
                    m_refusal = {otherProgramRefusal({owner.pid, programName(owner.pid)}, QStringLiteral("がレイアウト作成中のため")),
                                 MB_OK | MB_ICONINFORMATION, title};
                else
                    m_refusal = {kOtherUserRefusal + QLatin1Char('\r') +
                                     QStringLiteral("（レイアウト作成中：ユーザー「%1」、コンピューター「%2」）").arg(owner.user, owner.host),
                                 MB_OK | MB_ICONINFORMATION, title};
            }
            // Only another holder is the four-line refusal; a lock that could not be taken at all says why.
            if (m_lockNotHeld && r != ZAVE_LOCKED && !changed)
                m_refusal = {QStringLiteral("DBのロックに失敗しました！") + QStringLiteral("\r\n") + serverWriteProblem(0) +
                                 QStringLiteral("(%1)").arg(r) + QStringLiteral("\r\nサーバーのフォルダーを確かめた上で、") + restart,
                             MB_OK | MB_ICONERROR, QStringLiteral("SetLayoutDBLock")};
            ZaVETblClose(kDb, ZAVE_TABLE_FILES);
            if (r == ZAVE_OK || r == ZAVE_ALREADY_HELD || r == ZAVE_LOCKED) {
                if (const int c = ZaVEClose(kDb, ZAVE_CLOSE_COMMIT); c != ZAVE_OK) showCloseFailure("<DB_COMMIT>", c, "SetLayoutDBLock");
            } else if (const int c = ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK); c != ZAVE_OK) {
                showCloseFailure("<DB_ROLLBACK>", c, "SetLayoutDBLock");
            }
        }
    }
    if (catchUp) {
        m_catchingUp = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{m_catchingUp};
        if (!catchUpWithServer()) return false;  // the library could not be opened again: said
        return SetLayoutDBLock();
    }
    if (m_lockNotHeld) {
        if (!m_refusal.text.isEmpty()) {
            MessageBoxEx(m_refusal.text, m_refusal.type, m_refusal.caption);
            return false;
        }
        MessageBoxEx(kOtherUserRefusal, MB_OK | MB_ICONINFORMATION, title);
        return false;
    }
    // The server's copy could not be used at the start: the sound local file goes back as soon as
    // the lock allows, so the next start (here or elsewhere) finds it.
    if (m_serverCopyDamaged && QFileInfo(userFile(kName)).isFile() && upLoadSaved()) m_serverCopyDamaged = false;
    return true;
}

// Stages the library and the picture folder in the open change set: the file and the folder go up
// together or not at all. ZaVE's result; nothing is shown.
// Stages the library and the picture folder in the open change set: the file and the folder go up
// together or not at all. ZaVE's result, or kServerChanged (nothing staged) when another user
// saved the server's copy since this one's was read; nothing is shown.
int Layout::sendLibrary()
{
    if (!serverUnchanged()) return kServerChanged;
    ZaVETblOpen(kDb, ZAVE_TABLE_FOLDER);
    int r = ZaVEFileUpLoad(kDb, ZAVE_TABLE_FILES, kName, userFile(kName));
    // The entries' identities go with it, in the same change set. The server's note counts too: a
    // send that carried none (or a note missing here) leaves every entry it describes as it was,
    // and a note that cannot be made here leaves the server's as it is, for the next send.
    if (r == ZAVE_OK) {
        const QString temp = userFile(kName + QStringLiteral(".ids.download"));
        MoveAsideNonFile(temp);
        QFile::remove(temp);
        QByteArray server;
        if (ZaVEFileDownLoad(kDb, ZAVE_TABLE_FILES, kIdsName, temp) != ZAVE_OK || !ReadLibraryFile(temp, &server)) server.clear();
        QFile::remove(temp);
        ClearLastWriteFailure();
        if (NoteEntryIds(userFile(kName), server)) {
            m_idsProblem.clear();
            r = ZaVEFileUpLoad(kDb, ZAVE_TABLE_FILES, kIdsName, userFile(kName + QStringLiteral(".ids")));
        } else {
            m_idsProblem = LastWriteFailure();
            if (m_idsProblem.isEmpty()) m_idsProblem = QStringLiteral("「%1」を書き込めません。").arg(QDir::toNativeSeparators(userFile(kName + QStringLiteral(".ids"))));
        }
    }
    // Only the pictures this computer changed, added or deleted go up: a picture another user
    // stored or replaced stays as they left it, also when this computer's copy is old.
    const QString pictures = userFile(QStringLiteral("STPIC")), kept = userFile(QStringLiteral("STPIC_BACK"));
    // Regular files only: what stands at a picture's name otherwise (a link, a folder) neither goes
    // up nor is taken for deleted, and is named.
    QStringList notFiles;
    const auto base = pictureBase();
    m_sentPictures = pictureStates(pictures, &notFiles, base);
    const QSet<QString> notFileNames(notFiles.cbegin(), notFiles.cend());
    m_notPictures = notFiles;
    if (!notFiles.isEmpty()) tellNotPictures(QStringLiteral("サーバーへ保存しませんでした。"));
    // A picture the layout editor replaced or took out since the layout's last save (a header saved
    // from inside the editor sends the library meanwhile) goes as it was saved: its copy in
    // STPIC_BACK. What the editor did not save reaches no other computer.
    const PictureStates saved = editorKeptPictures(kept);
    for (auto it = saved.cbegin(); it != saved.cend(); ++it) m_sentPictures.insert(it.key(), it.value());
    // A picture it made is not there yet: neither sent nor taken for deleted.
    const QSet<QString> made = editorMadePictures();
    for (const QString& name : made) m_sentPictures.remove(name);
    QStringList changed, removed;
    if (base) {
        for (auto it = m_sentPictures.cbegin(); it != m_sentPictures.cend(); ++it)
            if (base->value(it.key()) != it.value()) changed << it.key();
        for (auto it = base->cbegin(); it != base->cend(); ++it)
            if (!m_sentPictures.contains(it.key()) && !made.contains(it.key()) && !it.key().contains(QLatin1Char('/')) &&
                !notFileNames.contains(it.key()))
                removed << it.key();
        // A picture the library being sent names stays on the server, whatever is missing here.
        if (!removed.isEmpty()) {
            const auto named = namedPictures(userFile(kName));
            removed.removeIf([&named](const QString& p) { return !named || named->contains(p.section(QLatin1Char('/'), -1).toCaseFolded()); });
        }
    } else {
        // Not known what came from the server (a folder of an earlier build). The server's copy is
        // still the one the library came from, so its pictures are as they came: a local picture
        // it lacks, or whose size or time differs from its copy, was changed here and goes up
        // (never the server's old one taken over it later).
        QList<ZaVEStoredFile> stored;
        QMap<QString, QString> there;
        if (r == ZAVE_OK && (r = ZaVEFolderList(kDb, ZAVE_TABLE_FOLDER, stored)) == ZAVE_OK)
            for (const ZaVEStoredFile& f : std::as_const(stored))
                there.insert(f.name.toCaseFolded(), QString::number(f.size) + QLatin1Char(':') + QString::number(f.modified.toMSecsSinceEpoch()));
        for (auto it = m_sentPictures.cbegin(); it != m_sentPictures.cend(); ++it)
            if (there.value(it.key().toCaseFolded()) != it.value()) changed << it.key();
    }
    QStringList fromKept;
    changed.removeIf([&saved, &fromKept](const QString& p) {
        if (!saved.contains(p)) return false;
        fromKept << p;
        return true;
    });
    if (r == ZAVE_OK && !(changed.isEmpty() && removed.isEmpty()))
        r = ZaVEFolderUpLoadChanges(kDb, ZAVE_TABLE_FOLDER, pictures, changed, removed);
    if (r == ZAVE_OK && !fromKept.isEmpty()) r = ZaVEFolderUpLoadChanges(kDb, ZAVE_TABLE_FOLDER, kept, fromKept, {});
    return r;
}

void Layout::tellNotPictures(const QString& what)
{
    // Once a run for the same names: every send and start would only say it again.
    QStringList names = m_notPictures;
    names.sort();
    if (names.isEmpty() || names == m_notPicturesTold) return;
    m_notPicturesTold = names;
    MessageBoxEx(QStringLiteral("固定画像のフォルダー「%1」の次の名前にあるものはファイルではない（リンクかフォルダーの）ため、")
                         .arg(QDir::toNativeSeparators(userFile(QStringLiteral("STPIC")))) +
                     what + QStringLiteral("\r\n") + names.join(QStringLiteral("\r\n")) +
                     QStringLiteral("\r\nこれらを確かめて、固定画像のファイルに置き換えるか取り除いて下さい。"),
                 MB_OK | MB_ICONWARNING, QStringLiteral("レイアウト作成"));
}

void Layout::tellIdsNotNoted()
{
    // The library went without the note of its entries' identities: the server keeps its earlier
    // note (the next send renews only what changed since), but it is said, once a run, once the
    // server is let go.
    if (!std::exchange(m_idsProblemSent, false) || m_idsProblemTold) return;
    m_idsProblemTold = true;
    MessageBoxEx(QStringLiteral("レイアウトDBはサーバーへ保存しましたが、レイアウトとヘッダーを見分ける記録は保存できませんでした。") + QStringLiteral("\r\n") +
                     m_idsProblem + QStringLiteral("\r\n") +
                     QStringLiteral("このパソコンのフォルダー「%1」を確かめて下さい。").arg(QDir::toNativeSeparators(userFolder())),
                 MB_OK | MB_ICONWARNING, QStringLiteral("レイアウトDBの保存"));
}

void Layout::tellNotSent(int result)
{
    // Once a run: the close tries again and would only say the same.
    if (m_unsentTold) return;
    m_unsentTold = true;
    MessageBoxEx(QStringLiteral("レイアウトDBをサーバーへ保存できませんでした。(%1)").arg(result) + QStringLiteral("\r\n") +
                     uploadProblem(result) + QStringLiteral("\r\n") + whatNext(result),
                 MB_OK | MB_ICONERROR, QStringLiteral("レイアウトDBの保存"));
}

bool Layout::upLoadSaved()
{
    if (!lockHeld()) return false;  // nothing may reach the server without the lock
    setUnsent(true);  // until the server has it, also when this run is killed meanwhile
    if (const int r = ZaVEOpen(kDb); r != ZAVE_OK) {
        tellNotSent(r);
        return false;
    }
    ZaVETblOpen(kDb, ZAVE_TABLE_FILES);
    const int r = sendLibrary();
    // The commit is where a full server disk shows.
    const int c = r == ZAVE_OK ? ZaVECommit(kDb) : ZAVE_OK;
    if (r == ZAVE_OK && c == ZAVE_OK) noteSent();
    // The lock stays: the run goes on and its end uploads again and lets it go.
    ZaVETblClose(kDb, ZAVE_TABLE_FILES);
    ZaVETblClose(kDb, ZAVE_TABLE_FOLDER);
    ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK);
    if (r != ZAVE_OK) tellNotSent(r);
    else if (c != ZAVE_OK) tellNotSent(c);
    tellIdsNotNoted();
    return r == ZAVE_OK && c == ZAVE_OK;
}

void Layout::noteSent()
{
    // A later save that does not reach the server is said again.
    m_unsentTold = false;
    m_idsProblemSent = !m_idsProblem.isEmpty();
    setServerBase(serverStamp());
    setPictureBase(m_sentPictures);
    setUnsent(false);
}

void Layout::UpLoadLayoutFile()
{
    const char* title = "UpLoadLayoutFile";
    if (m_lockNotHeld) return;  // nothing may reach the server without the lock
    if (m_saveFlg) setUnsent(true);
    ZaVEOpen(kDb);
    ZaVETblOpen(kDb, ZAVE_TABLE_FILES);
    int r = ZAVE_OK;
    if (m_saveFlg) r = sendLibrary();
    const bool keep = r == ZAVE_OK;
    const int c = keep ? ZaVECommit(kDb) : ZAVE_OK;
    if (m_saveFlg && keep && c == ZAVE_OK) noteSent();
    ZaVETableLock(kDb, ZAVE_TABLE_FILES, ZAVE_LOCK_RELEASE);
    m_lockNotHeld = true;
    ZaVETblClose(kDb, ZAVE_TABLE_FILES);
    if (m_saveFlg) ZaVETblClose(kDb, ZAVE_TABLE_FOLDER);
    const int closed = ZaVEClose(kDb, keep ? ZAVE_CLOSE_COMMIT : ZAVE_CLOSE_ROLLBACK);
    if (m_saveFlg && !keep) tellNotSent(r);
    else if (m_saveFlg && c != ZAVE_OK) tellNotSent(c);
    else if (c != ZAVE_OK || closed != ZAVE_OK) showCloseFailure(!keep ? "<DB_ROLLBACK>" : "<DB_COMMIT2>", c != ZAVE_OK ? c : closed, title);
    tellIdsNotNoted();
}

bool Layout::sendUnsent()
{
    // Sent under the lock, which is let go at once: this run asks for it again before a change.
    QString why;
    int r = ZAVE_OK;
    QString carrying;
    if (ZaVEGetRegData(QStringLiteral("bCarrying"), carrying) != 1) {
        // A value that cannot be read says why, never that the book is out.
        why = serverUnreachable();
        if (why.isEmpty()) why = QStringLiteral("本が持ち出し中かどうかを読み込めません。");
    } else if (TrimAtNull(carrying) != QLatin1String("0")) {
        why = QStringLiteral("本の持ち出し中です。");
    } else if ((r = ZaVEOpen(kDb)) != ZAVE_OK) {
        why = uploadProblem(r);
    } else {
        ZaVETblOpen(kDb, ZAVE_TABLE_FILES);
        r = ZaVETableLock(kDb, ZAVE_TABLE_FILES, ZAVE_LOCK_TAKE);
        if (r == ZAVE_ALREADY_HELD) r = ZAVE_OK;  // this process kept it (a release that failed)
        bool sentBefore = false;
        if (r == ZAVE_OK) {
            // A run killed between the server's commit and noting it: the server holds this very file.
            sentBefore = !serverUnchanged() && serverHoldsLocal();
            const auto stamp = serverStamp();
            if (sentBefore) {
                setServerBase(stamp);
            } else if (!serverBase() && stamp && !stamp->isEmpty()) {
                // A folder of an earlier build, which noted no copy of origin: that is no other
                // user's save, but sending could go over one. Kept aside, and said so.
                r = kOriginUnknown;
            } else {
                if (!serverBase() && stamp) setServerBase(stamp);  // the server holds none: nothing to go over
                r = sendLibrary();
                if (r == ZAVE_OK) r = ZaVECommit(kDb);
                if (r == ZAVE_OK) noteSent();
            }
            ZaVETableLock(kDb, ZAVE_TABLE_FILES, ZAVE_LOCK_RELEASE);
            ZaVETblClose(kDb, ZAVE_TABLE_FOLDER);
        }
        ZaVETblClose(kDb, ZAVE_TABLE_FILES);
        ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK);
        tellIdsNotNoted();
        if (sentBefore) {
            setUnsent(false);
            return true;
        }
        if (r == ZAVE_OK) {
            qCInfo(lcLayout) << "the library saved by an earlier run went to the server";
            return true;
        }
        // Another user saved meanwhile (or the copy of origin is unknown): this save must not go
        // over theirs. It is kept aside and the server's copy is taken.
        if (r == kServerChanged || r == kOriginUnknown) {
            QString failure;
            if (setAside(r, &failure)) return false;
            // Nothing can be sent and nothing was kept aside: the save stays here, unsent, and the
            // next start tries to keep it aside again.
            MessageBoxEx(QStringLiteral("前回保存したレイアウトDBは、サーバーへ保存できません。") + QStringLiteral("\r\n") + uploadProblem(r) +
                             QStringLiteral("\r\n前回保存した内容を別のフォルダーに残すことができませんでした。\r\n") + failure +
                             QStringLiteral("\r\nこのパソコンのレイアウトDBをそのまま使います。このパソコンのフォルダー「%1」を確かめてから、起動し直して下さい。")
                                 .arg(QDir::toNativeSeparators(userFolder())),
                         MB_OK | MB_ICONWARNING, kStartTitle);
            return true;
        }
        why = uploadProblem(r);
    }
    MessageBoxEx(QStringLiteral("前回保存したレイアウトDBは、まだサーバーへ保存されていません。") + QStringLiteral("\r\n") + why +
                     (r != ZAVE_OK && r != kServerChanged ? QStringLiteral("(%1)").arg(r) : QString()) + QStringLiteral("\r\n") +
                     QStringLiteral("このパソコンのレイアウトDBをそのまま使い、次に起動したときに、もう一度サーバーへ保存します。\r\n") + whatToCheck(r),
                 MB_OK | MB_ICONWARNING, kStartTitle);
    return true;
}

bool Layout::serverHoldsLocal()
{
    const QString temp = userFile(kName + QStringLiteral(".compare"));
    MoveAsideNonFile(temp);
    QFile::remove(temp);
    const bool same = ZaVEFileDownLoad(kDb, ZAVE_TABLE_FILES, kName, temp) == ZAVE_OK && readAll(temp) == readAll(userFile(kName));
    QFile::remove(temp);
    return same;
}

bool Layout::setAside(int reason, QString* failure)
{
    // The set is made whole in a folder of its own beside "未送信" and takes its place there in one
    // step: a run killed meanwhile leaves no half-made set (one without the note of what the
    // library held before the save could bring back what other users deleted since).
    const QString folder = newKeptFolder(), staging = keptSetStaging() + QLatin1Char('/') + QFileInfo(folder).fileName();
    QDir(keptSetStaging()).removeRecursively();
    QString why;
    // The library, and only the pictures this computer changed: the others are the server's.
    QStringList pictures;
    const QString stpic = userFile(QStringLiteral("STPIC"));
    const auto base = pictureBase();
    const PictureStates now = pictureStates(stpic);
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (!base || base->value(it.key()) != it.value()) pictures << it.key();
    // Each as the library had it: a take-back later tells another user's picture from its own.
    std::optional<PictureStates> pictureOrigin;
    if (base) {
        pictureOrigin.emplace();
        for (const QString& p : std::as_const(pictures)) pictureOrigin->insert(p, base->value(p, QStringLiteral("-")));
    }
    const QString there = QDir::toNativeSeparators(folder);
    why = [&]() -> QString {
        if (!QDir().mkpath(staging) || !QDir().mkpath(QFileInfo(folder).absolutePath()))
            return QStringLiteral("フォルダー「%1」を作れません。").arg(there);
        if (!CopyLibraryFile(userFile(kName), staging + QLatin1Char('/') + kName, userFile(kName)))
            return QStringLiteral("フォルダー「%1」へレイアウトDBを写せません。").arg(there);
        db::testing::killPoint(QStringLiteral("layout-kept-set-library"));
        // What the library held before the save, noted (not a second copy of it).
        if (const QString origin = userFile(kName + QStringLiteral(".origin")); QFileInfo(origin).isFile() && !NoteKeptOrigin(origin, staging, pictureOrigin))
            return QStringLiteral("フォルダー「%1」へレイアウトDBを写せません。").arg(there);
        for (const QString& p : std::as_const(pictures)) {
            const QString to = staging + QStringLiteral("/STPIC/") + p;
            if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !CopyPictureFile(stpic + QLatin1Char('/') + p, to))
                return QStringLiteral("フォルダー「%1」へ固定画像「%2」を写せません。").arg(there, p);
        }
        return QString();
    }();
    if (why.isEmpty() && !QDir().rename(staging, folder))
        why = QStringLiteral("フォルダー「%1」を作れません。").arg(QDir::toNativeSeparators(folder));
    QDir(keptSetStaging()).removeRecursively();
    if (!why.isEmpty()) {
        qCWarning(lcLayout).noquote() << "cannot keep the unsent library aside in" << folder;
        if (failure) *failure = why;
        return false;
    }
    m_keptAsideNow = QFileInfo(folder).fileName();
    setUnsent(false);
    // Said once the server's copy is read (tellKeptAside): the folder is named only where it holds
    // something that copy lacks (a set with nothing left is removed at once).
    m_keptAsideText = reason == kOriginUnknown
                          ? QStringLiteral("前回保存したレイアウトDBは、サーバーのどのレイアウトDBから作られたか分からないため、サーバーへ保存しませんでした。")
                          : QStringLiteral("前回保存したレイアウトDBは、その後に他のユーザーがサーバーへ保存したため、サーバーへ保存しませんでした。");
    return true;
}

void Layout::ConvertLayoutFile97To2000()
{
    const layoutfile::ConversionResult r = layoutfile::ConvertToCurrentFormat(userFile(kName));
    if (r.status == layoutfile::ConversionResult::Failed) {
        MessageBoxEx(QStringLiteral("レイアウトファイルの変換に失敗しました。") + QStringLiteral("\r\n(") + QString::number(r.errorNumber) +
                         QStringLiteral(") ") + r.description,
                     MB_OK);
        return;
    }
    if (r.status == layoutfile::ConversionResult::Converted) UpLoadLayoutFile2();
}

void Layout::UpLoadLayoutFile2()
{
    if (carryingOut()) return;
    if (ZaVEOpen(kDb) != ZAVE_OK) return;
    ZaVETblOpen(kDb, ZAVE_TABLE_FILES);
    int r = ZaVETableLock(kDb, ZAVE_TABLE_FILES, ZAVE_LOCK_TAKE);
    if (r == ZAVE_OK) {
        // Only over the copy the local file came from: another user's later save stays.
        r = serverUnchanged() ? ZaVEFileUpLoad(kDb, ZAVE_TABLE_FILES, kName, userFile(kName)) : kServerChanged;
        if (r == ZAVE_OK) r = ZaVECommit(kDb);
        if (r == ZAVE_OK) setServerBase(serverStamp());
        ZaVETableLock(kDb, ZAVE_TABLE_FILES, ZAVE_LOCK_RELEASE);
    }
    ZaVETblClose(kDb, ZAVE_TABLE_FILES);
    ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK);
}

int Layout::CheckLayoutDb_Ver()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    clsQuorlan& q = LayoutQuorlan();
    QString name;
    int flag = 0;
    if (q.OpenDatabase(layoutdb::UserDatabase, name, flag) != QrOk) return 3;
    QuorlanTableDef def;
    int code = 0;
    q.GetTableDef(layoutdb::Rows, def, code);
    const bool missing = code == QrOk && def.definition().fieldIndex(kRowLink) < 0;
    q.CloseDatabase(layoutdb::UserDatabase, 0);
    if (!missing) return 3;

    flag = -1;
    int error = 0;
    if (q.OpenDatabase(layoutdb::UserDatabase, name, flag) == QrOk) {
        q.GetTableDef(layoutdb::Rows, def, code);
        db::FieldInfo field;
        field.name = kRowLink;
        field.type = db::FieldType::Integer;
        field.size = 2;
        field.defaultValue = QStringLiteral("0");
        field.required = false;
        QuorlanRecordset rows;
        int value = 0;
        if (code != QrOk || !def.AppendField(field)) {
            error = db::ErrFieldExists;
        } else if (q.OpenTable(layoutdb::Rows, rows, value) != QrOk) {
            error = db::ErrTableNotFound;
        } else {
            try {
                for (bool more = rows->recordCount() > 0; more; rows->moveNext(), more = !rows->isEOF()) {
                    rows->edit();
                    rows->setValue(kRowLink, 0);
                    rows->update();
                }
            } catch (const db::DbError& e) {
                error = e.number();
            }
            q.CloseTable(layoutdb::Rows);
        }
        rows.reset();
        if (error == 0 && q.CloseDatabase(layoutdb::UserDatabase, 0) != QrOk) error = db::ErrDiskIo;
        if (error != 0) q.CloseDatabase(layoutdb::UserDatabase, 1);
    } else {
        error = db::ErrCannotOpen;
    }
    if (error != 0) {
        MessageBoxEx(QStringLiteral("Error ") + QString::number(error), MB_OK);
        return -1;
    }
    return 2;
}
