// The album document's file commands: a new album of the work, the import of an album file,
// close, save, save as and the recent albums; and the rest of album creation and switching
// (batch creation's new album, the album-use marks of the work's photos).
#include "vidavudoc.h"
#include "worklock.h"
#include "regularfile.h"
#include "wholefilewrite.h"

#include "albumconvertdlg.h"
#include "albumdatabasecreator.h"
#include "appcontext.h"
#include "clipboardtransfer.h"
#include "commandids.h"
#include "daodatabasepool.h"
#include "database.h"
#include "fileoperation.h"
#include "fileutils.h"
#include "itemdefinitiontable.h"
#include "itemvaluetext.h"
#include "killpoint.h"
#include "layoutprogram.h"
#include "messagebox.h"
#include "nameinputdialog.h"
#include "registry.h"
#include "resourcestrings.h"
#include "sortphotolist.h"
#include "standardselectdlg.h"
#include "stringtable.h"
#include "waitcursor.h"
#include "waitprogressdlg.h"
#include "zave.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
constexpr qint64 kOneMegabyte = 1048576;
constexpr int kRecentAlbums = 10;
constexpr int kLastUsedAlbums = 5;
const QString kRecentSection = QStringLiteral("RecentAlbumList");
const QString kLastUsedSection = QStringLiteral("LastUsedAlbum");
const QString kAlbumName = QStringLiteral("Velmora");
const QString kMasterExtension = QStringLiteral(".ZAZOREDOZI");

enum : int { IDS_DOC_FOLDER_CREATE_FAILED = 62460, IDS_DOC_COPYING_FILES = 62514 };

DocumentFileHost& fileHost()
{
    static DocumentFileHost h;
    return h;
}

void EnsureDocFileStrings()
{
    if (!StringTable::contains(IDS_ALBUM_CREATE_FAILED)) RegisterMainProgramStrings();
    if (!StringTable::contains(IDS_DOC_FOLDER_CREATE_FAILED))
        StringTable::add({{IDS_DOC_FOLDER_CREATE_FAILED, "フォルダの作成に失敗しました。"},
                          {IDS_DOC_COPYING_FILES, "ファイルをコピーしています。"}});
}

QString SharedFolder() { return fileHost().sharedFolder ? fileHost().sharedFolder() : QString(); }

// The import's target is always the work's album of the shared folder: when that is the album
// now open, the import would delete the open album under its own databases.
bool SamePlace(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty()) return false;
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    return QDir::cleanPath(a) == QDir::cleanPath(b) || (!ca.isEmpty() && ca == cb);
}
// The work's album stays open while the program runs: an album file cannot take its place. What
// the user can do instead is said, by commands that work in the view the user is in: the album
// view has no photo import, so the way there is named first.
QString ImportOverOpenAlbumText()
{
    const CAppContext* app = GetAppContext();
    const bool albumView = app && app->GetViewMode() == 1;
    return QStringLiteral("この工事のアルバムは開いているため、アルバムファイルで置き換えることはできません。\n"
                          "そのアルバムの写真は、") +
           (albumView ? QStringLiteral("「表示」の「仕分け＋アルバムモード」に切り替えてから、") : QString()) +
           QStringLiteral("「ファイル」の「画像取込」でアルバムフォルダから選んで取り込めます。");
}
bool AnotherInstanceRunning() { return fileHost().anotherInstanceRunning && fileHost().anotherInstanceRunning(); }
void CloseMainWindow()
{
    if (fileHost().closeMainWindow) fileHost().closeMainWindow();
}
void ClearStartFlags()
{
    if (fileHost().clearStartFlags) fileHost().clearStartFlags();
}
bool Converting() { return fileHost().converting && fileHost().converting(); }
bool OpenThroughApplication(const QString& path) { return fileHost().openDocumentFile && fileHost().openDocumentFile(path); }

// A name the launcher hands over for the album's files: one plain file name that stays inside the
// album folder (no separators, no "." or "..", nothing the file system cannot hold).
bool IsPlainFileName(const QString& name, const QString& folder)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20) return false;
    const QString inside = QDir::cleanPath(QDir(folder).filePath(name + kMasterExtension));
    return QFileInfo(inside).absolutePath() == QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// Removes an album: its information file, its folder and the folder's backup copy.
// Whether folder holds an album's database: such a folder is a work's album and is never
// cleared to make a new one.
// A new album's folder while it is made: the note says so from the folder's making until the
// information file, the last step, is written. A stop in between leaves an album the next start
// makes again, told from an album whose information file went missing (never made again).
const QString kMakingNote = QStringLiteral("album.making");
const QByteArray kMakingText = QByteArrayLiteral("A new album is being made in this folder.\n");
QString makingNote(const QString& folder) { return QDir(folder).filePath(kMakingNote); }

bool NoteAlbumMaking(const QString& folder)
{
    CWholeFileSave note(makingNote(folder), folder);
    return note.open(QIODevice::WriteOnly) && CommitWholeFile(note, note.write(kMakingText));
}

// Whether folder holds the note as the making wrote it (a regular file of its own, that text).
bool IsAlbumHalfMade(const QString& folder)
{
    QByteArray text;
    return !QFileInfo(makingNote(folder)).isSymLink() && ReadRegularFile(makingNote(folder), &text, folder) && text == kMakingText;
}

bool HoldsAlbum(const QString& folder)
{
    return !QDir(folder).entryList({QStringLiteral("*") + kMasterExtension}, QDir::Files).isEmpty();
}

int DeleteAlbumFolder(const QString& folder, int messageId)
{
    const QString info = folder + QStringLiteral(".pex");
    bool ok = !QFileInfo(info).isFile() || QFile::remove(info);
    for (const QString& f : {folder, folder + QStringLiteral("$BA$")}) {
        if (!ok || !QFileInfo(f).isDir()) continue;
        SetAttributesTree(CFilePath(f), FILE_ATTRIBUTE_NORMAL);
        ok = CFileOperation().DeleteTree(CFilePath(f));
    }
    if (!ok && messageId) MessageBoxId(messageId, MB_OK | MB_ICONERROR);
    return ok ? 1 : 0;
}

QStringList ReadList(const QString& section, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i) {
        const QString e = GetProfileSetting(AppProfileName(), section, QStringLiteral("ZazPath") + QString::number(i));
        if (e.isEmpty()) break;
        out.append(e);
    }
    return out;
}

void AddToList(const QString& section, int count, const QString& path)
{
    if (path.isEmpty()) return;
    QStringList entries = ReadList(section, count);
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].compare(path, Qt::CaseInsensitive) == 0) {
            entries.removeAt(i);
            break;
        }
    entries.prepend(path);
    // Only what changed is written: each write is a flush of the settings file, and a start on
    // the album at the top of the list changes nothing.
    for (int i = 0; i < count; ++i) {
        const QString key = QStringLiteral("ZazPath") + QString::number(i + 1);
        if (GetProfileSetting(AppProfileName(), section, key) != entries.value(i))
            SaveProfileSetting(AppProfileName(), section, key, entries.value(i));
    }
}

// The program's own executable started again on its own: the switch and the album path go as
// two arguments, so a path with blanks or shell characters arrives as it is.
void StartOwnCopy(const QString& option, QString& nextAlbumPath)
{
    ClearStartFlags();
    QStringList arguments{option};
    if (!nextAlbumPath.isEmpty()) arguments << nextAlbumPath;
    nextAlbumPath.clear();
    if (!fileHost().startProgram || !fileHost().startProgram(QCoreApplication::applicationFilePath(), arguments))
        MessageBoxEx(QStringLiteral("プログラムを起動できませんでした。"), MB_OK | MB_ICONERROR);
}
}  // namespace

void CVidavuDoc::SetFileCommandHost(DocumentFileHost host) { fileHost() = std::move(host); }

void CVidavuDoc::ClearOwnClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data) return;
    const QString formats[] = {CPageClipboardFormat().MimeType(), CFrameClipboardFormat().MimeType(),
                               CFrameTextClipboardFormat().MimeType(), CFrameSheetClipboardFormat().MimeType()};
    for (const QString& f : formats)
        if (data->hasFormat(f)) {
            clipboard->clear();
            return;
        }
}

// ---- new album -----------------------------------------------------------------------------------

void CVidavuDoc::OnNewAlbum()
{
    EnsureDocFileStrings();
    if (m_readOnly) return;
    if (GetPageCount() > 0) {
        StartOwnCopy(QStringLiteral("/new"), m_nextAlbumPath);
        return;
    }
    CAppContext* app = GetAppContext();
    if (!app) return;
    m_settings.ResetViewValues();
    if (!SaveModified()) return;
    OnNewDocument();
    CWaitCursor wait;
    // Without the book's shared folder there is no place for the album (and nothing to remove).
    const QString shared = SharedFolder();
    if (shared.isEmpty()) {
        MessageBoxId(IDS_ALBUM_CREATE_FAILED, MB_OK | MB_ICONERROR);
        CloseMainWindow();
        return;
    }
    // The work's album is there already (the launcher's value of it was lost, or a run was
    // stopped before it was written): it is opened, never cleared to make a new one.
    {
        const QString info = QDir(shared).filePath(kAlbumName + QStringLiteral(".pex"));
        const QString folder = info.chopped(4);
        // A new album a stop cut short before its information file was written holds nothing of
        // anyone's yet: it is made again from the start.
        if (HoldsAlbum(folder) && !QFileInfo::exists(info) && !QFileInfo(info).isSymLink() && IsAlbumHalfMade(folder) &&
            !DeleteAlbumFolder(folder, IDS_DELETE_FAILED)) {
            CloseMainWindow();
            return;
        }
        if (HoldsAlbum(folder)) {
            if (QFileInfo(info).isFile() && OpenThroughApplication(info)) {
                if (fileHost().loadPhotoIds && !fileHost().loadPhotoIds())
                    MessageBoxEx(QStringLiteral("写真IDの取得に失敗しました。"), MB_OK);
                app->PostCommand(m_chosenScreenMode == 1 ? ID_VIEW_ALBUM_MODE : ID_VIEW_SORT_ONE_TIER);
                return;
            }
            MessageBoxEx(QStringLiteral("「%1」にはアルバムがあります。\n新しいアルバムは作成しません。").arg(QDir::toNativeSeparators(folder)),
                         MB_OK | MB_ICONEXCLAMATION);
            CloseMainWindow();
            return;
        }
    }
    app->ChooseEditMode();
    while (app->IsEditModeChosen()) {
        const QString info = QDir(shared).filePath(kAlbumName + QStringLiteral(".pex"));
        const QString folder = info.chopped(4);
        m_albumViewKind = m_chosenScreenMode;
        if (!CreateAlbumAt(info)) {
            DeleteAlbumFolder(folder, IDS_DELETE_FAILED);
            app->ChooseEditMode();
            continue;
        }
        ClearStartFlags();
        m_nextAlbumPath.clear();
        SetNewAlbumFlags();
        if (!OpenThroughApplication(info)) {
            m_notYetIndexed = 0;
            DeleteAlbumFolder(folder, IDS_DELETE_FAILED);
            if (AnotherInstanceRunning()) CloseMainWindow();
            return;
        }
        // The first save keeps the start mode chosen.
        m_albumViewKind = m_chosenScreenMode;
        if (fileHost().loadPhotoIds && !fileHost().loadPhotoIds())
            MessageBoxEx(QStringLiteral("写真IDの取得に失敗しました。"), MB_OK);
        LinkCoverInfo();
        app->PostCommand(m_chosenScreenMode == 3 ? ID_VIEW_SORT_ONE_TIER : ID_VIEW_ALBUM_MODE);
        return;
    }
    CloseMainWindow();
}

// The first page of a new album database (open as the document's): the library layout copied
// in and one frame of it. The page is completed by the pagination of the album's first opening.
int CVidavuDoc::CreateFirstPage(qint32 libraryCode, int messageId)
{
    int asked = 0;
    const int code = m_layoutCache->InsertLayout(libraryCode, asked);
    if (code < 1) {
        MessageBoxId(IDS_LAYOUT_IMPORT_FAILED, MB_OK | MB_ICONERROR);
        return 0;
    }
    m_pageStore->SetPageIndex(nullptr);
    const int added = m_pageStore->AddFirstItem(code, 1);
    m_pageStore->SetPageIndex(&m_pageIndex);
    if (added != 1) {
        if (messageId) MessageBoxId(messageId, MB_OK | MB_ICONERROR);
        return 0;
    }
    return 1;
}

int CVidavuDoc::CreateAlbumAt(const QString& infoFile)
{
    EnsureDocFileStrings();
    CWaitCursor wait;
    const QString info = QFileInfo(infoFile).absoluteFilePath();
    const QString folder = QFileInfo(info).absolutePath() + QLatin1Char('/') + QFileInfo(info).completeBaseName();
    if (HoldsAlbum(folder)) {
        MessageBoxEx(QStringLiteral("「%1」にはアルバムがあります。\n新しいアルバムは作成しません。").arg(QDir::toNativeSeparators(folder)),
                     MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (GetUsableFreeSpace(CFilePath(folder), kOneMegabyte, true) <= 0) return 0;

    qint32 layoutCode = 1;
    auto noStandard = [this] {
        m_standardId = 0;
        SetStandardDbFolder(QString());
        return 0;
    };
    if (Converting()) {
        m_standardId = fileHost().oldDataStandardId ? fileHost().oldDataStandardId() : 0;
        CStandardSelectDlg(this).ApplyStandard(0);
    } else if (m_chosenScreenMode == 1 || m_chosenScreenMode == 4) {
        m_standardId = -1;
        CStandardSelectDlg(this).ApplyStandard(0);
        int chosen = 0;
        if (RunLayoutSelection(*this, chosen, 1, 0) != 1) return noStandard();
        SetAlbumCreated(true);
        layoutCode = chosen;
    } else {
        CStandardSelectDlg chooser(this);
        if (chooser.DoModal() != CStandardSelectDlg::kChanged) {
            if (fileHost().activateAlbumView) fileHost().activateAlbumView();
            return noStandard();
        }
    }

    if (!DeleteAlbumFolder(folder, IDS_DELETE_FAILED)) return 0;
    if (!MakeWorkFolder(folder) || !NoteAlbumMaking(folder)) {
        MessageBoxId(IDS_DOC_FOLDER_CREATE_FAILED, MB_OK | MB_ICONERROR);
        return 0;
    }
    QString prefix;
    if (Converting()) {
        ZaVEGetRegData(QStringLiteral("AppLaunchParam"), prefix);
        // The launcher's value names files inside the album folder and nothing else.
        if (!IsPlainFileName(prefix, folder)) {
            MessageBoxId(IDS_ALBUM_CREATE_FAILED, MB_OK | MB_ICONERROR);
            return 0;
        }
    } else {
        prefix = MakeAlbumFilePrefix(QDateTime::currentDateTime());
    }
    const QString databaseName = prefix + kMasterExtension;
    if (!m_albumDatabase.CreateAlbum(folder, databaseName)) {
        MessageBoxId(IDS_ALBUM_CREATE_FAILED, MB_OK | MB_ICONERROR);
        return 0;
    }
    m_pageStore->SetTextFileSuffix(CAlbumSet::GetTextSuffix(0));
    if (!OpenAlbumDatabase(folder, databaseName, IDS_ALBUM_CREATE_FAILED)) return 0;
    m_albumFolder = folder;
    HoldWorkFolder(m_albumFolder);
    m_albumFolderTitle = QFileInfo(folder).fileName();
    m_albumItemPath = prefix;
    auto fail = [this] {
        CloseAlbumDatabase(0, 0, 1);
        ResetAlbumState();
        return 0;
    };

    // The work databases of the new album, for its standard (the shipped one when none is set).
    if (!HasStandard()) ApplyAlbumStandard();
    CAlbumDatabaseCreator::EnsurePhotoDatabase(folder, m_standardFolder, m_standardDbName);
    CAlbumDatabaseCreator::EnsureConstructionDatabase(folder, m_standardFolder, m_standardDbName);
    CAlbumDatabaseCreator::EnsureTreeDatabases(folder);
    // The first page's frames register their empty photos through the store.
    KeyWorkPhotoStore();

    if (!CreateFirstPage(layoutCode, IDS_ALBUM_CREATE_FAILED)) return fail();
    if (!CloseAlbumDatabase(1, IDS_ALBUM_CREATE_FAILED, 0)) return fail();
    ResetAlbumState();
    // Taken by whoever of the folder's group opens the work next, as the work's other files.
    for (const QString& lock : {QStringLiteral("album.pck"), QStringLiteral("album.chk")})
        if (!CreateRegularFile(QDir(folder).filePath(lock))) return 0;
    // The work's databases were made for the chosen standard and saved above: the settings keep
    // that standard with them from the start, so that a first session which ends unsaved neither
    // asks for it again nor opens the databases under another one.
    db::testing::killPoint(QStringLiteral("new-album-before-info"));
    if (!WriteAlbumSettings(info)) {
        MessageBoxId(IDS_ALBUM_INFO_CREATE_FAILED, MB_OK | MB_ICONERROR);
        return 0;
    }
    ForgetAlbumMaking(folder);
    return 1;
}

void CVidavuDoc::ForgetAlbumMaking(const QString& folder)
{
    if (IsAlbumHalfMade(folder)) QFile::remove(makingNote(folder));
}

int CVidavuDoc::LinkCoverInfo()
{
    if (m_albumFolder.isEmpty()) return 1;
    CItemDefinitionTable definitions;
    definitions.SetStandardFolder(m_standardFolder);
    definitions.SetStandardKey(m_standardDbName);
    definitions.SetDataFolder(m_albumFolder);
    definitions.LoadDefinitions();
    CItemValueText values(&definitions);
    values.SetDataFolder(m_albumFolder);
    struct Cover {
        const char* launcherValue;
        const char* item;
        bool date;
    };
    static const Cover covers[] = {
        {"ConstructName", "1009", false},        {"ConstructPlace", "360", false},
        {"StartConstructPeriod", "1010", true},  {"EndConstructPeriod", "1011", true},
        {"ConstructOrderName", "1012", false},   {"ContractCompanyName", "1040", false},
    };
    for (const Cover& c : covers) {
        QString value;
        ZaVEGetRegData(QString::fromLatin1(c.launcherValue), value);
        // yyyymmdd becomes yyyy-mm-dd.
        if (c.date && value.size() >= 7) value = value.left(4) + QLatin1Char('-') + value.mid(4, 2) + QLatin1Char('-') + value.mid(6);
        values.SetWorkItemValue(QString::fromLatin1(c.item), value, 0, 0);
    }
    return 1;
}

// ---- import of an album file -----------------------------------------------------------------------

QString CVidavuDoc::GetDocumentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

void CVidavuDoc::OnImportAlbum()
{
    EnsureDocFileStrings();
    if (!SharedFolder().isEmpty() && SamePlace(QDir(SharedFolder()).filePath(kAlbumName), m_albumFolder)) {
        MessageBoxEx(ImportOverOpenAlbumText(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const QStringList lastUsed = ReadList(kLastUsedSection, kLastUsedAlbums);
    const QString start = lastUsed.isEmpty() ? GetDocumentsFolder() : lastUsed.first();
    const QString chosen = fileHost().chooseAlbumToImport ? fileHost().chooseAlbumToImport(start) : QString();
    if (chosen.isEmpty()) return;
    CAppContext* app = GetAppContext();
    auto again = [app] {
        if (app) app->PostCommand(ID_FILE_OPEN);
    };
    if (!CheckAlbumToImport(chosen)) return again();
    QString target;
    const qint64 size = GetImportSize(chosen, target);
    if (!ImportAlbum(chosen, target, size)) return again();
    SetNewAlbumFlags();
    const QString info = QDir(target).filePath(kAlbumName + QStringLiteral(".pex"));
    if (!OpenThroughApplication(info)) {
        DeleteAlbumFolder(QDir(target).filePath(kAlbumName), IDS_DELETE_FAILED);
        return again();
    }
    if (app) app->SetEditModeChosen(0);
}

int CVidavuDoc::CheckAlbumToImport(const QString& path)
{
    EnsureDocFileStrings();
    const QFileInfo fi(path);
    if (fi.suffix().compare(QLatin1String("zaz"), Qt::CaseInsensitive) != 0) {
        MessageBoxId(IDS_NOT_ALBUM_INFO_FILE, MB_OK);
        return 0;
    }
    if (!fi.isFile()) {
        MessageBoxEx(StringTable::text(IDS_FILE_NOT_FOUND).replace(QLatin1String("%s"), path), MB_OK);
        return 0;
    }
    const QString folder = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName();
    if (!QFileInfo(folder).isDir()) {
        MessageBoxId(IDS_ALBUM_FOLDER_NOT_FOUND, MB_OK);
        return 0;
    }
    if (!CanOpenExclusively(CFilePath(QDir(folder).filePath(QStringLiteral("album.pck"))))) {
        SayAlbumInUse(QDir(folder).filePath(QStringLiteral("album.pck")));
        return 0;
    }
    bool master = false;
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*") + kMasterExtension}, QDir::Files))
        master = master || f.completeBaseName().endsWith(QLatin1String("00"));
    if (!master) {
        MessageBoxId(IDS_ALBUM_NOT_FOUND, MB_OK);
        return 0;
    }
    return 1;
}

qint64 CVidavuDoc::GetImportSize(const QString& path, QString& targetFolder)
{
    const QFileInfo fi(path);
    targetFolder = SharedFolder();
    return GetAllocatedSize(CFilePath(fi.absoluteFilePath())) +
           GetAllocatedSize(CFilePath(fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName()));
}

int CVidavuDoc::ImportAlbum(const QString& path, const QString& targetFolder, qint64 size)
{
    EnsureDocFileStrings();
    CWaitCursor wait;
    if (targetFolder.isEmpty()) return 0;
    const QFileInfo fi(path);
    const QString source = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName();
    const QString album = QDir(targetFolder).filePath(kAlbumName);
    const QString info = album + QStringLiteral(".pex");
    if (SamePlace(album, m_albumFolder)) {
        MessageBoxEx(ImportOverOpenAlbumText(), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (!DeleteAlbumFolder(album, IDS_DELETE_FAILED)) return 0;
    if (GetUsableFreeSpace(CFilePath(targetFolder), size, false) <= 0) {
        MessageBoxId(IDS_DISK_SPACE_SHORT, MB_OK | MB_ICONERROR);
        return 0;
    }
    bool ok = MakeWorkFolder(album) &&
              CFileOperation(CFileOperation::OutsideLinks::Skip).CopyTree(CFilePath(source), CFilePath(album));
    ok = ok && SetAttributesTree(CFilePath(album), FILE_ATTRIBUTE_NORMAL);
    if (ok) {
        QFile::remove(info);
        ok = QFile::copy(fi.absoluteFilePath(), info) && SetAttributesTree(CFilePath(info), FILE_ATTRIBUTE_NORMAL);
    }
    if (!ok) {
        DeleteAlbumFolder(album, 0);
        MessageBoxId(IDS_ALBUM_CONVERT_FAILED, MB_OK | MB_ICONERROR);
        return 0;
    }
    AddToRecentAlbumList(fi.absoluteFilePath());
    return 1;
}

// ---- conversion, close, save, save as, recent albums -------------------------------------------

void CVidavuDoc::OnConvertLegacyData()
{
    EnsureDocFileStrings();
    // The work's album is open: the old album is converted here to the folder the user picks,
    // and stays there (a copy of the program started for it would have no work to join).
    if (!m_albumFolder.isEmpty()) {
        QString target;
        if (ConvertWithPreset(target) != IDOK || target.isEmpty()) return;
        MessageBoxEx(QStringLiteral("旧バージョンのアルバムを変換しました。\n%1\n\n").arg(QDir::toNativeSeparators(target)) +
                         ImportOverOpenAlbumText(),
                     MB_OK | MB_ICONINFORMATION);
        return;
    }
    m_settings.ResetViewValues();
    OnNewDocument();
    QString target;
    if (ConvertWithPreset(target) != IDOK) {
        if (AnotherInstanceRunning()) CloseMainWindow();
        return;
    }
    ClearStartFlags();
    m_nextAlbumPath.clear();
    // The converted album is an album file (".zaz" with its folder): it becomes the work's album
    // as an imported one does; the converted copy stays where it was made.
    QString shared;
    const qint64 size = GetImportSize(target, shared);
    if (!CheckAlbumToImport(target) || !ImportAlbum(target, shared, size)) {
        if (AnotherInstanceRunning()) CloseMainWindow();
        return;
    }
    SetNewAlbumFlags();
    if (!OpenThroughApplication(QDir(shared).filePath(kAlbumName + QStringLiteral(".pex")))) {
        m_notYetIndexed = 0;
        DeleteAlbumFolder(QDir(shared).filePath(kAlbumName), IDS_DELETE_FAILED);
        if (AnotherInstanceRunning()) CloseMainWindow();
    }
}

int CVidavuDoc::ConvertWithPreset(QString& path)
{
    // A copy started for a given album ("/conv" with its path) converts into that place.
    const bool preset = !m_nextAlbumPath.isEmpty();
    COldAlbumConvertDlg dlg;
    if (preset) dlg.SetDestinationFolder(m_nextAlbumPath);
    const int result = dlg.DoModal();
    if (result != IDOK) return result;
    path = dlg.GetResultPath();
    if (preset) AddToList(kLastUsedSection, kLastUsedAlbums, QFileInfo(path).absolutePath());
    return result;
}

void CVidavuDoc::OnCloseAlbum()
{
    ClearOwnClipboard();
    if (AnotherInstanceRunning()) {
        CloseMainWindow();
        return;
    }
    if (CAppContext* app = GetAppContext()) app->PostCommand(ID_FILE_NEW);
    m_settings.ResetViewValues();
}

void CVidavuDoc::WriteLauncherSaveValues()
{
    ZaVESetRegData(QStringLiteral("AppLaunchParam"), m_albumItemPath);
    QString tagFolder;
    if (ZaVEGetRegData(QStringLiteral("TagFolderPath"), tagFolder) && !tagFolder.isEmpty())
        if (CAppContext* app = GetAppContext())
            app->RenderCurrentPageImage(QDir(tagFolder).filePath(m_albumItemPath + QStringLiteral(".JPG")));
}

int CVidavuDoc::OnSaveAlbum()
{
    if (m_albumFolder.isEmpty() || m_readOnly) return 0;
    CAppContext* app = GetAppContext();
    const bool silentAutoSave = m_autoSaving && !m_autoSaveConfirm;
    // A file another program holds is named before the question: nothing would be saved.
    if (ShowWorkFileHeld(IDS_ALBUM_SAVE_FAILED)) return 0;
    int answer = 0;
    m_launcherDialogOpen = true;
    if (!silentAutoSave && app) answer = app->AskIndexClose(m_albumItemPath, m_notYetIndexed ? 5 : 6);
    m_launcherDialogOpen = false;
    if (!m_autoSaving && answer == -90) return 0;
    return SaveForLauncher() == 0 ? 1 : 0;
}

int CVidavuDoc::SaveForLauncher()
{
    if (!IsWorkFolderAsOpened(m_albumFolder)) {
        ShowWorkFailure(IDS_ALBUM_SAVE_FAILED);
        UpdateLauncherIndex();
        return -16;
    }
    if (!HasRoomToSave(m_albumFolder, kOneMegabyte)) {
        UpdateLauncherIndex();
        return -16;
    }
    WriteLauncherSaveValues();
    const bool saved = OnSaveDocument(m_pathName);
    // The trees name their roots after the launcher's new index name.
    if (QObject* upper = m_treeViews[0].data()) PostMessageTo(upper, UM_TREEROOTTEXT, 0, 0);
    if (m_viewState.screenMode == 2)
        if (QObject* lower = m_treeViews[1].data()) PostMessageTo(lower, UM_TREEROOTTEXT, 0, 0);
    return saved ? 0 : -1;
}

void CVidavuDoc::OnSaveAlbumAs()
{
    if (m_albumFolder.isEmpty() || m_readOnly) return;
    QString proposed = m_pathName;
    if (proposed.isEmpty()) {
        proposed = m_albumFolderTitle;
        const qsizetype cut = proposed.indexOf(QRegularExpression(QStringLiteral("[ #%;/\\\\]")));
        if (cut >= 0) proposed.truncate(cut);
        proposed += QStringLiteral(".zaz");
    }
    const QString chosen = fileHost().chooseSaveAsPath ? fileHost().chooseSaveAsPath(proposed) : QString();
    if (chosen.isEmpty()) return;
    if (OnSaveDocument(chosen)) AddToRecentAlbumList(m_pathName);
}

QStringList CVidavuDoc::GetRecentAlbumList() { return ReadList(kRecentSection, kRecentAlbums); }

void CVidavuDoc::AddToRecentAlbumList(const QString& path) { AddToList(kRecentSection, kRecentAlbums, path); }

void CVidavuDoc::OnOpenRecentAlbum(int index)
{
    const QString path = GetRecentAlbumList().value(index);
    if (path.isEmpty()) return;
    if (OpenThroughApplication(path)) return;
    if (QFileInfo::exists(path)) return;
    // A file that is gone leaves the list.
    QStringList entries = GetRecentAlbumList();
    entries.removeAll(path);
    for (int i = 0; i < kRecentAlbums; ++i)
        SaveProfileSetting(AppProfileName(), kRecentSection, QStringLiteral("ZazPath") + QString::number(i + 1), entries.value(i));
}

// ---- album creation and switching ----------------------------------------------------------------

int CVidavuDoc::CreateAlbumForBatch()
{
    NameInputDialog names;
    names.setName(QStringLiteral("新しいアルバム"));
    if (names.exec() != QDialog::Accepted) return 0;
    const qint32 id = m_albumSet.AddAlbum(names.name(), names.colour(), -1, 1);
    m_albumSet.SetCurrentAlbum(id);
    ApplyAlbumSetChanges();
    return 1;
}

void CVidavuDoc::OnAlbumSwitch()
{
    const int changed = ChooseAlbum([this]() -> qint32 {
        int code = 0;
        return RunLayoutSelection(*this, code, 1, 0) == 1 ? code : 0;
    });
    if (changed != 1) return;
    RefreshAlbumUseMarks();
    if (fileHost().showPage) fileHost().showPage(1);
}

void CVidavuDoc::RefreshAlbumUseMarks()
{
    if (m_albumFolder.isEmpty()) return;
    CDaoDatabase* photo = GetPooledFolderDatabase(m_albumFolder, QStringLiteral("Photo.mdb"));
    if (!photo) return;
    QList<qint32> photos;
    try {
        auto rs = photo->openRecordset(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN ORDER BY PhotoID"));
        for (; !rs->isEOF(); rs->moveNext()) photos << rs->value(0).toInt();
    } catch (const std::exception&) {
        return;
    }
    CWaitProgressDlg wait;
    wait.SetMessage(QStringLiteral("アルバムを切り替えています・・・"));
    wait.SetRange(0, int(photos.size()));
    wait.SetStep(1);
    wait.show();
    CItemDefinitionTable definitions;
    definitions.SetStandardFolder(m_standardFolder);
    definitions.SetStandardKey(m_standardDbName);
    definitions.SetDataFolder(m_albumFolder);
    definitions.LoadDefinitions();
    CItemValueText values(&definitions);
    values.SetDataFolder(m_albumFolder);
    const int frames = m_pageStore->GetItemCount();
    for (qint32 id : photos) {
        const QString idText = QString::number(id);
        qint32 used = 0;
        for (int i = 0; i < frames && !used; ++i) {
            const qint32 frame = m_pageStore->GetItem(i);
            QString linked;
            // Compared as stored, byte for byte.
            if (m_pageStore->GetXmlIdText(frame, linked) && linked == idText) used = frame;
        }
        if (used) {
            for (int slot = 2, n = m_pageStore->GetItemPictureCount(used); slot <= n; ++slot) {
                QString picture, extra;
                values.GetPhotoItemValue(idText, QStringLiteral("1136"), &picture, 0, slot - 1);
                values.GetPhotoItemValue(idText, QStringLiteral("1137"), &extra, 0, slot - 1);
                m_pageStore->SetPictureFile(used, slot, picture);
                m_pageStore->SetPictureExFile(used, slot, extra);
            }
        }
        definitions.SetAlbumAttached(idText, used ? 1 : 0);
        wait.StepIt();
    }
    // Every shown list reads its rows again: a kept row would keep the other album's mark.
    for (int pane = 0; pane < 2; ++pane)
        if (auto* list = dynamic_cast<CSortPhotoList*>(GetPhotoListWindow(pane))) list->RefreshList(1);
}
