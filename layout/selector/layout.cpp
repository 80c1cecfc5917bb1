// Layout: opening and closing the layout databases, the server copies and the cross-user lock,
// and bringing an older user layout file up to date.
#include "layout.h"

#include "database.h"
#include "dberror.h"
#include "layoutfileconversion.h"
#include "layoutquorlan.h"
#include "layoututil.h"
#include "messagebox.h"
#include "recordset.h"
#include "zave.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <filesystem>

Q_LOGGING_CATEGORY(lcLayout, "rz.layout")

namespace {
const QString kDb = QString::fromLatin1(kZaVEUserCommonDb);
const QString kOldName = QStringLiteral("Layout.PHO");
const QString kName = QStringLiteral("Layout2.pho");
const QString kRowLink = QStringLiteral("ＸＭＬ連携");

QString userFolder() { return LayoutQuorlan().GetUserFolder(); }
QString userFile(const QString& name) { return QDir(userFolder()).filePath(name); }

bool replaceFile(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), ec);
    return !ec;
}

// A file the server handed out is taken only when it is a whole layout database: every table the
// opening needs, and every page readable. A copy cut short or overwritten on the server must not
// replace the sound local one.
bool isLayoutDatabase(const QString& path)
{
    if (layoutfile::FileFormat(path) <= 0) return false;
    try {
        db::Database file;
        file.open(path, db::Database::ReadOnly);
        for (const layoutdb::TableName& t : layoutdb::kOpenOrder)
            if (file.findTable(QString::fromUtf8(t.name)).isEmpty()) return false;
        return file.checkIntegrity().isEmpty();
    } catch (const db::DbError&) {
        return false;
    }
}

// Downloads a stored file into a temporary file beside the target, checks it and only then puts
// it in place; otherwise the local file stays as it was. ZaVE's result, or ZAVE_STORAGE_ERROR for
// a copy that is no sound layout database (`damaged` set then).
int downloadChecked(const QString& name, const QString& target, bool* damaged = nullptr)
{
    const QString temp = target + QStringLiteral(".download");
    QFile::remove(temp);
    int r = ZaVEFileDownLoad(kDb, ZAVE_TABLE_FILES, name, temp);
    if (r == ZAVE_OK && !isLayoutDatabase(temp)) {
        qCWarning(lcLayout).noquote() << "the server's" << name << "is damaged; the local copy is kept";
        const bool local = QFileInfo(target).isFile();
        MessageBoxEx(QStringLiteral("サーバーのレイアウトDB(%1)が壊れているため、使用できません。").arg(name) +
                         (local ? QStringLiteral("\r\nこのパソコンのレイアウトDB(%1)をそのまま使います。").arg(QFileInfo(target).fileName())
                                : QString()),
                     MB_OK | MB_ICONWARNING, QStringLiteral("DownLoadLayoutFile"));
        if (damaged) *damaged = true;
        r = ZAVE_STORAGE_ERROR;
    }
    if (r == ZAVE_OK && !replaceFile(temp, target)) r = ZAVE_LOCAL_FILE_ERROR;
    QFile::remove(temp);
    return r;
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

// The picture folder as it stands: each file's name, size and time. A folder that did not change
// since the server's copy was taken or sent need not go up again.
QString pictureFolderState(const QString& folder)
{
    QStringList files;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        files << f.fileName() + QLatin1Char(':') + QString::number(f.size()) + QLatin1Char(':') +
                     QString::number(f.lastModified().toMSecsSinceEpoch());
    return files.join(QLatin1Char('/'));
}

bool carryingOut()
{
    QString value;
    ZaVEGetRegData(QStringLiteral("bCarrying"), value);
    return TrimAtNull(value) != QLatin1String("0");
}
}  // namespace

Layout::Layout() = default;

Layout::~Layout() = default;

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
    DownLoadLayoutFile();
    ConvertLayoutFile97To2000();
    CheckLayoutDb_Ver();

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
    m_open = true;
    return true;
}

void Layout::CloseLayoutDB()
{
    clsQuorlan& q = LayoutQuorlan();
    for (const int offset : {0, layoutdb::kTemplateOffset})
        for (const auto& t : layoutdb::kOpenOrder) q.CloseTable(t.table + offset);
    for (auto& rs : m_user) rs.reset();
    for (auto& rs : m_template) rs.reset();
    const int user = q.CloseDatabase(layoutdb::UserDatabase, 0);
    q.CloseDatabase(layoutdb::TemplateDatabase, 0);
    m_open = false;
    if (user == QrOk) {
        UpLoadLayoutFile();
    } else if (!m_lockNotHeld) {
        // The file could not be kept: nothing goes to the server, but the lock is let go.
        qCWarning(lcLayout).noquote() << "the user layout library could not be closed:" << q.LastError();
        ZaVEOpen(kDb);
        ZaVETblOpen(kDb, ZAVE_TABLE_FILES);
        ZaVETableLock(kDb, ZAVE_TABLE_FILES, ZAVE_LOCK_RELEASE);
        ZaVETblClose(kDb, ZAVE_TABLE_FILES);
        ZaVEClose(kDb, ZAVE_CLOSE_COMMIT);
        m_lockNotHeld = true;
    }
}

bool Layout::KeepSaved()
{
    const std::shared_ptr<db::Database> user = LayoutQuorlan().database(layoutdb::UserDatabase);
    if (!user) return true;
    try {
        if (user->inTransaction()) {
            user->commitTransaction();
            user->beginTransaction();
        }
    } catch (const db::DbError& e) {
        qCWarning(lcLayout).noquote() << "the saved changes could not be committed:" << e.message();
        try {
            if (!user->inTransaction()) user->beginTransaction();
        } catch (const db::DbError&) {
        }
        return false;
    }
    // The next start takes the server's copy: a saved layout reaches it now, so a run that is
    // killed later loses nothing it saved. Without the lock nothing goes up, as at the close.
    if (!m_saveFlg || !lockHeld()) return true;
    return upLoadSaved();
}

void Layout::DownLoadLayoutFile()
{
    m_lockTried = false;
    m_serverCopyDamaged = false;
    const char* title = "DownLoadLayoutFile";
    const bool connected = ZaVEOpen(kDb) == ZAVE_OK;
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
    const int old = connected ? downloadChecked(kOldName, oldLocal) : ZAVE_NOT_OPEN;
    if (old != ZAVE_OK) {
        if (connected) downloadChecked(kName, local, &m_serverCopyDamaged);
        if (!QFileInfo::exists(local)) {
            MessageBoxEx(QStringLiteral("レイアウトDBがサーバーDBに存在しません！"), MB_OK | MB_ICONWARNING, QString::fromLatin1(title));
            close("<DB_ROLLBACK2>");
            return;
        }
    } else if (QFileInfo::exists(oldLocal)) {
        // The server still keeps the file under its old name: from now on only the new name.
        if (downloadChecked(kName, local) != ZAVE_OK) replaceFile(oldLocal, local);
        ZaVEDeleteTblData(kDb, ZAVE_TABLE_FILES);
        ZaVEFileUpLoad(kDb, ZAVE_TABLE_FILES, kName, local);
        ZaVECommit(kDb);
    }
    m_serverPictures.reset();
    if (connected) m_serverPictures = downLoadPictures();
    close("<DB_ROLLBACK>");
}

std::optional<QString> Layout::downLoadPictures()
{
    // The server's pictures come into a folder of their own first: what they are is then known
    // apart from files only this computer has. A picture whose local file has the stored size
    // and time is not copied again.
    const QString pictures = userFile(QStringLiteral("STPIC")), incoming = userFile(QStringLiteral("STPIC.download"));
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
        if ((QFileInfo::exists(target) && !QFile::remove(target)) || !QFile::rename(f.filePath(), target)) moved = false;
        if (!listed) names << f.fileName();
    }
    QDir(incoming).removeRecursively();
    // A stored folder inside: taken as before, straight into the folder, and sent again.
    if (!flat) ZaVEFolderDownLoad(kDb, ZAVE_TABLE_FOLDER, pictures);
    if (!whole || !flat || !moved) return std::nullopt;
    QStringList state;
    for (const QString& entry : pictureFolderState(pictures).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (names.contains(entry.section(QLatin1Char(':'), 0, 0))) state << entry;
    return state.join(QLatin1Char('/'));
}

bool Layout::SetLayoutDBLock()
{
    const QString title = QStringLiteral("レイアウト作成");
    if (carryingOut()) {
        MessageBoxEx(QStringLiteral("本の持ち出し中は、この操作を実行できません。"), MB_OK | MB_ICONINFORMATION, title);
        return false;
    }
    if (!m_lockTried) {
        m_lockTried = true;
        ZaVEOpen(kDb);
        ZaVETblOpen(kDb, ZAVE_TABLE_FILES);
        m_lockNotHeld = ZaVETableLock(kDb, ZAVE_TABLE_FILES, ZAVE_LOCK_TAKE) != ZAVE_OK;
        ZaVETblClose(kDb, ZAVE_TABLE_FILES);
        if (const int c = ZaVEClose(kDb, ZAVE_CLOSE_COMMIT); c != ZAVE_OK) showCloseFailure("<DB_COMMIT>", c, "SetLayoutDBLock");
    }
    if (m_lockNotHeld) {
        MessageBoxEx(QStringLiteral("他のユーザーがレイアウト作成中のため、レイアウト作成機能を使用できません。") + QLatin1Char('\r') +
                         QStringLiteral("レイアウトを作成する場合には、他のユーザがレイアウト作成を終了したことを") + QLatin1Char('\r') +
                         QStringLiteral("ご確認の上、最新の状態に更新するために、一旦レイアウト選択画面を終了し、") + QLatin1Char('\r') +
                         QStringLiteral("起動し直して下さい。"),
                     MB_OK | MB_ICONINFORMATION, title);
        return false;
    }
    // The server's copy was damaged at the start: the sound local file goes back as soon as the
    // lock allows, so the next start (here or elsewhere) finds it.
    if (m_serverCopyDamaged && QFileInfo(userFile(kName)).isFile() && upLoadSaved()) m_serverCopyDamaged = false;
    return true;
}

// Stages the library and the picture folder in the open change set: the file and the folder go up
// together or not at all. ZaVE's result; on a failure the user was told.
int Layout::sendLibrary()
{
    ZaVETblOpen(kDb, ZAVE_TABLE_FOLDER);
    int r = ZaVEFileUpLoad(kDb, ZAVE_TABLE_FILES, kName, userFile(kName));
    const QString pictures = userFile(QStringLiteral("STPIC"));
    // Only a picture folder that changed since the server's copy goes up (it may be large).
    m_sentPictures = pictureFolderState(pictures);
    const bool changed = !m_serverPictures || *m_serverPictures != m_sentPictures;
    if (r == ZAVE_OK && changed) r = ZaVEDeleteTblData(kDb, ZAVE_TABLE_FOLDER);
    if (r == ZAVE_OK && changed && QFileInfo(pictures).isDir()) r = ZaVEFolderUpLoad(kDb, ZAVE_TABLE_FOLDER, pictures);
    if (r != ZAVE_OK)
        MessageBoxEx(QStringLiteral("レイアウトDBをサーバーへ保存できませんでした。(%1)").arg(r), MB_OK | MB_ICONERROR,
                     QStringLiteral("UpLoadLayoutFile"));
    return r;
}

bool Layout::upLoadSaved()
{
    if (!lockHeld()) return false;  // nothing may reach the server without the lock
    if (const int r = ZaVEOpen(kDb); r != ZAVE_OK) {
        MessageBoxEx(QStringLiteral("レイアウトDBをサーバーへ保存できませんでした。(%1)").arg(r), MB_OK | MB_ICONERROR,
                     QStringLiteral("UpLoadLayoutFile"));
        return false;
    }
    ZaVETblOpen(kDb, ZAVE_TABLE_FILES);
    const bool sent = sendLibrary() == ZAVE_OK;
    // The lock stays: the run goes on and its end uploads again and lets it go.
    ZaVETblClose(kDb, ZAVE_TABLE_FILES);
    ZaVETblClose(kDb, ZAVE_TABLE_FOLDER);
    const int c = ZaVEClose(kDb, sent ? ZAVE_CLOSE_COMMIT : ZAVE_CLOSE_ROLLBACK);
    if (c != ZAVE_OK) showCloseFailure(sent ? "<DB_COMMIT>" : "<DB_ROLLBACK>", c, "UpLoadLayoutFile");
    if (sent && c == ZAVE_OK) m_serverPictures = m_sentPictures;
    return sent && c == ZAVE_OK;
}

void Layout::UpLoadLayoutFile()
{
    const char* title = "UpLoadLayoutFile";
    if (m_lockNotHeld) return;  // nothing may reach the server without the lock
    ZaVEOpen(kDb);
    ZaVETblOpen(kDb, ZAVE_TABLE_FILES);
    bool keep = true;
    if (m_saveFlg) keep = sendLibrary() == ZAVE_OK;
    ZaVETableLock(kDb, ZAVE_TABLE_FILES, ZAVE_LOCK_RELEASE);
    m_lockNotHeld = true;
    ZaVETblClose(kDb, ZAVE_TABLE_FILES);
    if (m_saveFlg) ZaVETblClose(kDb, ZAVE_TABLE_FOLDER);
    const int c = ZaVEClose(kDb, keep ? ZAVE_CLOSE_COMMIT : ZAVE_CLOSE_ROLLBACK);
    if (c != ZAVE_OK) showCloseFailure(!keep ? "<DB_ROLLBACK>" : m_saveFlg ? "<DB_COMMIT>" : "<DB_COMMIT2>", c, title);
    if (m_saveFlg && keep && c == ZAVE_OK) m_serverPictures = m_sentPictures;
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
        r = ZaVEFileUpLoad(kDb, ZAVE_TABLE_FILES, kName, userFile(kName));
        ZaVETableLock(kDb, ZAVE_TABLE_FILES, ZAVE_LOCK_RELEASE);
    }
    ZaVETblClose(kDb, ZAVE_TABLE_FILES);
    ZaVEClose(kDb, r == ZAVE_OK ? ZAVE_CLOSE_COMMIT : ZAVE_CLOSE_ROLLBACK);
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
