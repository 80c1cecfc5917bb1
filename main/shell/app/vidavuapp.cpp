#include "vidavuapp.h"
#include "regularfile.h"
#include "stopquestion.h"
#include "sessionendwatch.h"
#include "recentalbumnames.h"
#include "argtext.h"

#include "albumopendlg.h"
#include "albumopendlgpreview.h"
#include "olddata.h"
#include "olddataimport.h"

#include "commandids.h"
#include "commandrouter.h"
#include "daodatabasepool.h"
#include "deliveryxmlwriter.h"
#include "editmodeselectdlg.h"
#include "fileoperation.h"
#include "fileutils.h"
#include "mainframe.h"
#include "photosaveasidestore.h"
#include "makercontrols.h"
#include "messagebox.h"
#include "processwaitdlg.h"
#include "programfolder.h"
#include "registry.h"
#include "registrysettings.h"
#include "resourcestrings.h"
#include "runningjobs.h"
#include "stringtable.h"
#include "toolbarimages.h"
#include "vidavudoc.h"
#include "vidavuview.h"
#include "zave.h"

#include <algorithm>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QProcess>
#include <QPrinter>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace {
CVidavuApp* g_app = nullptr;
CVidavuApp::ZaVECallObserver g_zaveObserver;
const QString kProfileName = QStringLiteral("土木ペルシモ設定値");
const QString kAlbumInfoFile = QStringLiteral("Velmora.pex");
const QString kAlbumFolderName = QStringLiteral("Velmora");
const QString kMainFileSuffix = QStringLiteral("ZAZOREDOZI");

// Hands a launcher-library call to the observer, if any; the result passes through.
int Observed(int ordinal, int result)
{
    if (g_zaveObserver) g_zaveObserver(ordinal, result);
    return result;
}

QString Combine(const QString& folder, const QString& relative) { return QDir::cleanPath(folder + QLatin1Char('/') + relative); }

// The user's changes to the open work noted so far (none without a work open).
quint64 changesNoted()
{
    const CDaoDatabasePool* pool = GetApplicationDatabasePool();
    return pool ? pool->ChangesNoted() : 0;
}

}  // namespace

CVidavuApp* GetVidavuApp() { return g_app; }

CVidavuApp::CVidavuApp(QObject* parent) : QObject(parent), m_router(new CommandRouter(this))
{
    g_app = this;
    SetAppContext(this);
    // The shared folder's drive keeps the free-space reserve, as the system drive does.
    SetSharedFolderLookup([this] { return m_sharedFolder; });
    createDatabasePool();
    m_programFolder = ProgramFolder();
    m_templateFolder = Combine(m_programFolder, QStringLiteral("Template"));
    m_userFolder = WritableProgramSubfolder(QStringLiteral("User"));
    m_xmlViewerFolder = Combine(m_programFolder, QStringLiteral("../XMLViewer"));
    m_xmlFolder = Combine(m_programFolder, QStringLiteral("XML"));
    m_xmlMakerFolder = Combine(m_programFolder, QStringLiteral("XML/MakerFolder"));
    m_xmlUserFolder = Combine(m_programFolder, QStringLiteral("XML/UserFolder"));
    m_xmlMakerDbFolder = Combine(m_programFolder, QStringLiteral("XML/MakerDB"));
    m_xmlUserDbFolder = Combine(m_programFolder, QStringLiteral("XML/UserDB"));
    m_xmlTreeTemplateFolder = Combine(m_programFolder, QStringLiteral("XML/Tree/Template"));
    m_xmlTreeUserFolder = WritableProgramSubfolder(QStringLiteral("XML/Tree/User"));
    m_router->setRoute([this] { return route(); });
    onCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    onCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    onCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    onCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
}

CVidavuApp::~CVidavuApp()
{
    delete m_frame;
    m_frame = nullptr;
    delete m_doc;
    m_doc = nullptr;
    // After the document and the windows, which borrow the pool's databases.
    destroyDatabasePool();
    if (g_app == this) {
        g_app = nullptr;
        SetSharedFolderLookup({});
        // The document's file commands reach this object through the host: it goes with it.
        CVidavuDoc::SetFileCommandHost({});
    }
    if (GetAppContext() == this) SetAppContext(nullptr);
}

void CVidavuApp::createDatabasePool()
{
    m_pool = std::make_unique<CDaoDatabasePool>();
    // A workspace that cannot be opened shows up later: every GetDatabase then gives null.
    m_pool->OpenWorkspace();
    SetApplicationDatabasePool(m_pool.get());
}

void CVidavuApp::destroyDatabasePool()
{
    if (!m_pool) return;
    if (m_pool->IsWorkspaceOpen()) {
        if (m_pool->IsInTransaction()) m_pool->RollbackAll();
        m_pool->CloseAll();
    }
    if (GetApplicationDatabasePool() == m_pool.get()) SetApplicationDatabasePool(nullptr);
    m_pool.reset();
}

CDaoDatabasePool* CVidavuApp::ReplaceDatabasePool()
{
    destroyDatabasePool();
    createDatabasePool();
    return m_pool.get();
}

QList<CommandTarget*> CVidavuApp::route() const
{
    // Active view, document, frame, application.
    QList<CommandTarget*> targets;
    if (m_frame)
        if (auto* view = dynamic_cast<CommandTarget*>(m_frame->GetActiveView())) targets.append(view);
    if (m_doc) targets.append(m_doc);
    if (m_frame) targets.append(m_frame);
    targets.append(const_cast<CVidavuApp*>(this));
    return targets;
}

void CVidavuApp::PostCommand(int id) { m_router->post(id); }

void CVidavuApp::RebuildPanes()
{
    if (m_frame) m_frame->RebuildCurrentMode();
}

bool CVidavuApp::IsCommandEnabled(int id) { return m_frame && m_router->isEnabled(id); }

bool CVidavuApp::RunCommand(int id) { return m_frame && m_router->execute(id); }

void CVidavuApp::SetReadOnlyMode(int flag)
{
    m_readOnly = flag;
    if (m_frame) m_frame->SetReadOnlyMode(flag);
}

QString CVidavuApp::GetProgramDrive() const
{
    const QStorageInfo volume(m_programFolder);
    return volume.isValid() ? volume.rootPath() : QString();
}

bool CVidavuApp::HandOverAlbumToOtherInstance(const QString& infoFile)
{
    if (!m_frame || m_frame->FindInstanceWithAlbum(infoFile).isEmpty()) return false;
    // The other copy came to the front with the album; this one ends.
    QMetaObject::invokeMethod(m_frame, "close", Qt::QueuedConnection);
    return true;
}

int CVidavuApp::RenderCurrentPageImage(const QString& file)
{
    // The page at the top of the album view, drawn at 100 %.
    CVidavuView* view = m_frame ? m_frame->GetAlbumView() : nullptr;
    return view && view->RenderPageImage(view->GetCurrentPage(false), file) ? 1 : 0;
}

bool CVidavuApp::askSessionCloseQuestion()
{
    m_sessionCloseAnswer.reset();
    if (!m_doc || !m_doc->CloseAsks()) return true;
    const int answer = AskIndexClose(m_doc->GetAlbumItemPath(), m_doc->IsNotYetIndexed() ? 1 : 2);
    if (answer == C_QZMenuIndex::AnswerCancel) return false;
    // 保存しない is done by the close at the session's end; 保存 saves now, as 上書き保存 does,
    // so that what the user kept is on the disk before the session ends.
    m_sessionCloseAnswer = answer;
    m_changesAtAnswer = changesNoted();
    if (answer == C_QZMenuIndex::AnswerDiscard) return true;
    m_closingAsAnswered = true;
    const bool saved = m_doc->OnSaveAlbum() == 1;
    m_closingAsAnswered = false;
    if (!saved) m_sessionCloseAnswer.reset();
    return saved;
}

bool CVidavuApp::closeAsAnswered()
{
    // The answer covers the album as it was when it was given: a change since is nobody's answer.
    if (!m_sessionCloseAnswer || changesNoted() != m_changesAtAnswer) return false;
    m_closingAsAnswered = true;
    const bool ended = !m_frame || !m_frame->isVisible() || m_frame->close();
    m_closingAsAnswered = false;
    return ended;
}

QString CVidavuApp::whyNoLogoutNow() const
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->inherits("CProcessWaitDlg"))
        return QStringLiteral("ほかのプログラムの終了を待っているため、ログアウトできません。\nそのプログラムを終了してから、もう一度ログアウトしてください。");
    if (RunningJobs::Count() > 0 || (m_doc && (m_doc->IsBusy() || m_doc->IsAlbumBusy())))
        return QStringLiteral("処理の途中のため、ログアウトできません。\n処理が終わってから、もう一度ログアウトしてください。");
    return {};
}

int CVidavuApp::AskIndexClose(const QString& albumPrefix, int mode)
{
    C_QZMenuIndex* control = m_frame ? m_frame->GetMenuIndexControl() : nullptr;
    if (control && m_doc && m_doc->GetAlbumSet()) {
        CAlbumSetEntry album;
        m_doc->GetAlbumSet()->GetCurrentEntry(&album);
        control->SetAlbumTitle(album.name);
    }
    const int answer = m_closingAsAnswered && m_sessionCloseAnswer ? *m_sessionCloseAnswer
                       : control            ? control->CallMethod60030001(albumPrefix, 1, false, short(mode), m_launchPath)
                                            : C_QZMenuIndex::AnswerSave;
    // What the session wrote into the launcher goes with the rest of it.
    if (answer == C_QZMenuIndex::AnswerDiscard && m_frame) m_frame->TakeBackUnsavedIndexName();
    return answer;
}

void CVidavuApp::seedLastUsedAlbums()
{
    const QString section = QStringLiteral("LastUsedAlbum");
    if (!GetProfileSetting(kProfileName, section, QStringLiteral("ZazPath1")).isEmpty()) return;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty()) SaveProfileSetting(kProfileName, section, QStringLiteral("ZazPath1"), documents);
}

QString CVidavuApp::ReadLaunchRegistryValue(const QString& launchPath, const QString& name)
{
    // The launch path is a registry key path; the value's full path is the key plus its name.
    QString path = launchPath;
    while (path.endsWith(QLatin1Char('\\'))) path.chop(1);
    QString text;
    if (path.isEmpty() || !ReadRegistryPathValue(path + QLatin1Char('\\') + name, &text)) return {};
    return text;
}

CVidavuApp::ProgramStarter& CVidavuApp::StartProgram()
{
    static ProgramStarter starter = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    return starter;
}

void CVidavuApp::SetZaVECallObserver(ZaVECallObserver observer) { g_zaveObserver = std::move(observer); }

bool CVidavuApp::InitInstance(const QStringList& arguments)
{
    // The settings the start writes (a first start's lists and the launcher's names) go to the
    // settings file once, when the start is done.
    RegistryWriteBatch settingsWrites;
    RegisterMainProgramStrings();
    SetMessageBoxTitle(MainProgramTitle());
    seedLastUsedAlbums();
    installFileCommandHost();
    CDeliveryXmlWriter::RecoverInterruptedOutputs();  // what a killed delivery run left half placed

    // The switches "/new", "/xml" and "/conv" start like any other first argument.
    m_firstArgument = arguments.value(1);

    // The document, the main window and its views.
    m_doc = new CVidavuDoc(this);
    m_frame = new CMainFrame(this, m_doc, m_router);
    if (!m_frame->Create() || !m_doc->OnNewDocument()) return false;
    // The idle step: after the menus and toolbar, the album view drops a cut/copy marking
    // that the clipboard no longer holds.
    m_router->addIdleHook([this] {
        if (CVidavuView* view = m_frame ? m_frame->GetAlbumView() : nullptr) view->IdleRefresh();
        if (IsWorkOpen()) m_workOpened = true;
    });

    if (!ConnectToBook()) return false;

    // The desktop session's end closes the program as a close of its window does.
    CSessionEndWatch::Hooks hooks;
    hooks.close = [this] { return !m_frame || !m_frame->isVisible() || m_frame->close(); };
    hooks.ask = [this] { return askSessionCloseQuestion(); };
    hooks.forget = [this] { m_sessionCloseAnswer.reset(); };
    hooks.closeAsAnswered = [this] { return closeAsAnswered(); };
    hooks.whyNotNow = [this] { return whyNoLogoutNow(); };
    hooks.closeAsking = [this] { return m_frame && m_frame->IsCloseAsking(); };
    hooks.canCloseNow = [this] {
        // An import running behind its progress window is stopped as its 中断 stops it (asking
        // nothing); the close comes once it has ended.
        StopImportForTheEnd();
        return m_frame && !QApplication::activeModalWidget() && m_frame->IsMainWindowEnabled() && m_frame->isEnabled() &&
               !(m_doc && (m_doc->IsBusy() || m_doc->IsAlbumBusy()));
    };
    // The session's end, whatever brings it, stops a running import as its 中断 does; the photos it
    // brought in stay, to be saved or dropped with the rest.
    hooks.stop = [] { return StopImportForTheEnd(); };
    hooks.changed = [this] { return m_doc && m_doc->CloseAsks(); };
    // A save of the album; the jobs behind their progress windows are the session watch's own.
    hooks.writing = [this] { return m_doc && m_doc->IsAlbumBusy(); };
    m_sessionEnd = new CSessionEndWatch(std::move(hooks), this);

    m_workFolder = ReadLaunchRegistryValue(m_launchPath, QStringLiteral("WorkFolderPath"));
    m_frame->show();
    return openFirstAlbum();
}

// ---- Book connection ----------------------------------------------------------------------------
bool CVidavuApp::ConnectToBook()
{
    // The launcher hands over the launch path as the only argument; without one the library
    // refuses the connection like any unknown path.
    m_launchPath = m_firstArgument;
    if (Observed(ZAVE_ORD_SET_MENU_REG_PATH, ZaVESetMenuRegPath(m_launchPath)) != ZAVE_OK) {
        // The work is there but its server database cannot be opened for a cause the library
        // knows (another user's killed save left a journal this user may not read): said as it is.
        if (const QString fault = ZaVEServerFault(); !fault.isEmpty()) {
            MessageBoxEx(StringTable::text(IDS_SERVER_CONNECT_FAILED) + QStringLiteral("\n\n") + fault, MB_OK);
            return false;
        }
        // No launcher hands the path over here: the user who started the program by hand learns
        // what it needs.
        MessageBoxEx(StringTable::text(IDS_SERVER_CONNECT_FAILED) +
                         (m_launchPath.isEmpty() ? QStringLiteral("\n\n工事の起動パスが指定されていません。")
                                                 : QStringLiteral("\n\n起動パス「") + m_launchPath + QStringLiteral("」の工事が見つかりません。")) +
                         QStringLiteral("\nこのプログラムは、工事の起動パスを引数にして起動します（Rovezeru \"<起動パス>\"）。"
                                        "起動パスは、工事を作ったとき（makebook）に表示されます。"),
                     MB_OK);
        return false;
    }
    if (!Observed(ZAVE_ORD_GET_REG_DATA, ZaVEGetRegData(QStringLiteral("BookDBName"), m_bookDbName))) {
        MessageBoxId(IDS_BOOKNAME_FAILED, MB_OK);
        return false;
    }
    qint32 sizeMb = 0;
    if (Observed(ZAVE_ORD_GET_BOOK_DB_SIZE, ZaVEGetBookDbSize(m_bookDbName, sizeMb)) != ZAVE_OK) {
        MessageBoxId(IDS_DBSIZE_FAILED, MB_OK);
        return false;
    }
    // The library's figure is a signed 32-bit count of MB; in bytes it needs 64 bits.
    m_bookDbSize = qint64(sizeMb) * 0x100000;
    if (!Observed(ZAVE_ORD_GET_REG_DATA, ZaVEGetRegData(QStringLiteral("AppLaunchParam"), m_launchParam))) {
        MessageBoxId(IDS_LAUNCHPARAM_FAILED, MB_OK);
        return false;
    }
    if (Observed(ZAVE_ORD_OPEN_SHARED_FOLDER, ZaVEOpenSharedFolder(m_sharedFolder)) != ZAVE_OK) {
        m_sharedFolder.clear();  // nothing to close at the end
        MessageBoxId(IDS_SHAREDFOLDER_FAILED, MB_OK);
        return false;
    }
    return true;
}

void CVidavuApp::DisconnectFromBook()
{
    if (!m_sharedFolder.isEmpty()) {
        ZaVECloseSharedFolder();
        Observed(ZAVE_ORD_CLOSE_SHARED_FOLDER, 0);
        m_sharedFolder.clear();
    }
    ZaVEEnd();
    Observed(ZAVE_ORD_END, 0);
}
// -------------------------------------------------------------------------------------------------

bool CVidavuApp::openFirstAlbum()
{
    m_oldDataKind = 0;
    if (m_launchParam.isEmpty()) {
        PostCommand(ID_NEW_ALBUM);
        return true;
    }
    // A takeover that ended early left its old data aside: taken up again, never lost.
    const int pending = OldData::PendingOldDataKind(m_sharedFolder);
    if (pending == -1) {
        const CFilePath old(Combine(m_sharedFolder, QStringLiteral("OldPhotoData")));
        SetAttributesTree(old, FILE_ATTRIBUTE_NORMAL);
        CFileOperation().DeleteTree(old);
    } else if (pending > 0) {
        const QString text = QStringLiteral("前回のコンバートは完了していません。\n"
                                            "旧データは「OldPhotoData」フォルダに残っています。\n\n"
                                            "旧データの取り込みをやり直しますか？");
        if (MessageBoxEx(text, MB_YESNO | MB_ICONQUESTION, {}, m_frame) == IDYES) {
            m_oldDataKind = pending;
            return m_doc->ResumeOldPhotoData(pending) == 1;
        }
    }
    m_oldDataKind = DetectOldData();
    if (m_oldDataKind != 0) {
        const QString text = QString(m_oldDataKind == 2 ? QStringLiteral("「土木ペルシモXML」") : QStringLiteral("「土木ペルシモ」"))
                           + QStringLiteral("のデータを「デジタルペルシモ」用にコンバートします。\n")
                           + QStringLiteral("コンバート処理には時間が掛かります。\n\n")
                           + QStringLiteral("コンバートを行ってもよろしいですか？\n")
                           + QStringLiteral("(「いいえ」を選択するとBook画面に戻ります。)");
        if (MessageBoxEx(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {}, m_frame) != IDYES) return false;
        return m_doc->ConvertOldPhotoData(m_oldDataKind) == 1;
    }
    const QString infoFile = Combine(m_sharedFolder, kAlbumInfoFile);
    bool found = false;
    // The shared folder may sit on a slow share: look a few times, the last look counts.
    for (int attempt = 0; attempt < 5; ++attempt) found = QFileInfo(infoFile).isFile();
    if (!found) {
        // A work of this program whose index file is gone or is no file: named with its copy, and
        // nothing is moved or converted. Only the older program's data is converted.
        if (CVidavuDoc::HoldsWorkOfThisProgram(Combine(m_sharedFolder, kAlbumFolderName))) {
            if (!m_doc->PutBackMissingInfoFile(infoFile)) return false;
        } else if (!ConvertOldAlbumData(m_sharedFolder, kAlbumFolderName)) {
            return false;
        }
    }
    OpenDocumentFile(infoFile);
    return true;
}

int CVidavuApp::ExitInstance()
{
    DisconnectFromBook();
    return 0;
}

int CVidavuApp::SetPhotoItemIdsForPhotos(const QList<qint32>& photoIds)
{
    return m_frame ? m_frame->SetPhotoItemIdsForPhotos(photoIds) : 0;
}

int CVidavuApp::SetPhotoItemIds(qint32 photoId)
{
    return m_frame ? m_frame->SetPhotoItemIds(photoId) : 0;
}

int CVidavuApp::ImportDroppedFiles(const QStringList& paths)
{
    return m_frame ? m_frame->ImportDroppedFiles(paths) : 0;
}

void CVidavuApp::EnableMainWindow(int flag)
{
    if (m_frame)
        m_frame->EnableMainWindowParts(flag);
}

int CVidavuApp::GetViewMode() const { return m_frame ? m_frame->GetViewMode() : 2; }

CWorkPhotoStore* CVidavuApp::GetWorkPhotoStore()
{
    return m_frame ? m_frame->GetWorkPhotoStore() : nullptr;
}

// A work counts as open once its opening went through: the folder is known to the document
// already while the opening asks its questions (a damaged file's backup), whose いいえ opens nothing.
bool CVidavuApp::IsWorkOpen() const { return m_doc && !m_doc->GetAlbumFolder().isEmpty() && !m_doc->GetPathName().isEmpty(); }

bool CVidavuApp::WasWorkOpened() const { return m_workOpened || IsWorkOpen(); }

CAsBuiltOcxDlg* CVidavuApp::GetAsBuiltOcxHost()
{
    return m_frame ? m_frame->GetAsBuiltOcxHost() : nullptr;
}

void CVidavuApp::ChooseEditMode()
{
    if (m_frame) m_frame->ActivateAlbumView();
    m_editModeChosen = 1;
    CEditModeSelectDlg dlg(m_frame);
    const int result = dlg.exec();
    if (result != CEditModeSelectDlg::ResultSorting && result != CEditModeSelectDlg::ResultAlbum) m_editModeChosen = 0;
    else if (m_doc) m_doc->SetChosenScreenMode(result);
}

int CVidavuApp::DetectOldDataIn(const QString& sharedFolder)
{
    if (QFileInfo(Combine(sharedFolder, kAlbumInfoFile)).isFile()) {
        // Without its folder there is nothing to convert: the opening names the missing folder.
        if (!QFileInfo(Combine(sharedFolder, kAlbumFolderName)).isDir()) return 0;
        const QString albumFolder = Combine(sharedFolder, kAlbumFolderName);
        const QStringList current = QDir(albumFolder).entryList({QStringLiteral("*.") + kMainFileSuffix}, QDir::Files);
        if (!current.isEmpty()) return 0;
        // A work of this program whose album file is gone or is no file: the opening names it
        // with its backup. Only the older program's main file is data to convert.
        const bool olderData = !CPhotoSaveAsideStore::MainAlbumFile(albumFolder, QStringLiteral("pha")).isEmpty() ||
                               !CPhotoSaveAsideStore::MainAlbumFile(albumFolder, QStringLiteral("pho")).isEmpty();
        return !olderData && !CVidavuDoc::AlbumFileTheWorkHad(albumFolder).isEmpty() ? 0 : 1;
    }
    // The index file gone or no file beside a work of this program: no older data to convert; the
    // start names the file.
    if (CVidavuDoc::HoldsWorkOfThisProgram(Combine(sharedFolder, kAlbumFolderName))) return 0;
    return QFileInfo(Combine(sharedFolder, QStringLiteral("Quistal.pxm"))).isFile() ? 2 : 3;
}

int CVidavuApp::ConvertOldAlbumData(const QString& folder, const QString& name)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct CursorGuard {
        ~CursorGuard() { QApplication::restoreOverrideCursor(); }
    } cursor;

    const QString albumFolder = Combine(folder, name);
    QString mainFile = CPhotoSaveAsideStore::MainAlbumFile(albumFolder, kMainFileSuffix);
    for (const QString& oldSuffix : {QStringLiteral("pha"), QStringLiteral("pho")}) {
        if (!mainFile.isEmpty()) break;
        const QString old = CPhotoSaveAsideStore::MainAlbumFile(albumFolder, oldSuffix);
        if (old.isEmpty()) continue;
        const QFileInfo fi(old);
        mainFile = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QLatin1Char('.') + kMainFileSuffix;
        QFile::rename(old, mainFile);
    }
    if (mainFile.isEmpty()) {
        MessageBoxId(IDS_ALBUM_NOT_FOUND, MB_OK);
        return 0;
    }

    // The converter tells success by its marker file; one left from an earlier run must not
    // count, so it goes before the run.
    const QString marker = Combine(m_programFolder, ConverterMarkerName());
    QFile::remove(marker);
    {
        CProcessWaitDlg wait(m_frame);
        const QString mainName = QFileInfo(mainFile).completeBaseName() + QLatin1Char('.') + kMainFileSuffix;
        if (!wait.Start(Combine(m_programFolder, ConverterProgramName()), {albumFolder, mainName, QStringLiteral("Control_Velmora.xml")})) {
            MessageBoxId(IDS_ALBUM_CONVERT_FAILED, MB_OK | MB_ICONERROR);
            return 0;
        }
        wait.Wait();
    }
    if (!QFileInfo(marker).isFile()) {
        MessageBoxId(IDS_ALBUM_CONVERT_FAILED, MB_OK | MB_ICONERROR);
        return 0;
    }
    for (const QString& infoName : {QStringLiteral("album.pck"), QStringLiteral("album.chk")}) {
        if (!CreateRegularFile(Combine(albumFolder, infoName))) {
            MessageBoxId(IDS_ALBUM_CONVERT_FAILED, MB_OK | MB_ICONERROR);
            return 0;
        }
    }
    // Embedded objects of the old album stay as their ".ole" files: their conversion needs the
    // old product's copy component, which does not exist here.
    QFile info(albumFolder + QStringLiteral(".pex"));
    if (!info.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        MessageBoxId(IDS_ALBUM_INFO_CREATE_FAILED, MB_OK | MB_ICONERROR);
        return 0;
    }
    return 1;
}

void CVidavuApp::RemoveFromRecentAlbumList(const QString& path)
{
    if (QFileInfo(path).isFile()) return;
    const QString section = QStringLiteral("RecentAlbumList");
    QStringList entries;
    for (int i = 1; i <= 10; ++i) {
        const QString e = GetProfileSetting(kProfileName, section, QStringLiteral("ZazPath%1").arg(i));
        if (e.isEmpty()) break;
        entries.append(e);
    }
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].compare(path, Qt::CaseInsensitive) != 0) continue;
        entries.removeAt(i);
        for (int j = 0; j < 10; ++j)
            SaveProfileSetting(kProfileName, section, QStringLiteral("ZazPath%1").arg(j + 1), entries.value(j));
        return;
    }
}

CVidavuDoc* CVidavuApp::OpenDocumentFile(const QString& path)
{
    // With an album open, another album information file goes to the desktop (another copy).
    if (m_doc && !m_doc->GetAlbumFolder().isEmpty()) {
        if (path.compare(m_doc->GetPathName(), Qt::CaseInsensitive) == 0) return m_doc;
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty() && canonical == QFileInfo(m_doc->GetPathName()).canonicalFilePath()) return m_doc;
        if (QFileInfo(path).suffix().compare(QLatin1String("pex"), Qt::CaseInsensitive) != 0) {
            MessageBoxId(IDS_NOT_ALBUM_INFO_FILE, MB_OK);
            return nullptr;
        }
        if (!QFileInfo::exists(path)) {
            RemoveFromRecentAlbumList(path);
            MessageBoxEx(StringTable::text(IDS_FILE_NOT_FOUND).replace(QLatin1String("%s"), path), MB_OK);
            return m_doc;
        }
        if (!OpenOtherWork(path))
            MessageBoxEx(QStringLiteral("「") + path + QStringLiteral("」はほかの工事のアルバムです。その工事の起動パスがわからないため、開けません。"),
                         MB_OK | MB_ICONWARNING);
        return m_doc;
    }
    // An album last opened in another work, chosen while no album is open, opens in that work too.
    if (const QString launch = RecentAlbumLaunchPath(QFileInfo(path).absoluteFilePath()); !launch.isEmpty() && launch != m_launchPath) {
        OpenOtherWork(path);
        return m_doc;
    }
    if (!m_doc || !m_doc->OnOpenDocument(path)) return nullptr;
    if (m_frame) m_frame->InitialUpdateAlbumView();
    AddToRecentFileList(path);
    RememberRecentAlbumLaunchPath(QFileInfo(path).absoluteFilePath(), m_launchPath);
    return m_doc;
}

bool CVidavuApp::OpenOtherWork(const QString& albumPath)
{
    // Another work's album opens as its launcher starts that work: a copy of this program on
    // the work's launch path (the copy that has it open already comes to the front).
    if (m_frame && !m_frame->FindInstanceWithAlbum(albumPath).isEmpty()) return true;
    const QString launch = RecentAlbumLaunchPath(QFileInfo(albumPath).absoluteFilePath());
    if (launch.isEmpty()) return false;
    if (!StartProgram()(QCoreApplication::applicationFilePath(), {launch}))
        MessageBoxEx(QStringLiteral("プログラムを起動できませんでした。"), MB_OK | MB_ICONERROR);
    return true;
}

void CVidavuApp::OnAppAbout()
{
    QDialog dlg(m_frame);
    dlg.setWindowTitle(MainProgramTitle() + QStringLiteral("のバージョン情報"));
    auto* layout = new QVBoxLayout(&dlg);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(&dlg);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    head->addLayout(texts);
    layout->addLayout(head);
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    texts->addWidget(new QLabel(StringTable::text(IDS_VERSION_PREFIX)
                                    + QStringLiteral("%1.%2.%3").arg(rz::argText(v.majorVersion()), rz::argText(v.minorVersion()), rz::argText(v.microVersion())),
                                &dlg));
    auto* notice = new QLabel(QStringLiteral("Copyright (C) Duvudivi. All rights reserved.\n"
                                             "このソフトウェアは著作権法および国際条約により保護されています。"
                                             "無断で複製・配布することは法律で禁じられています。"),
                              &dlg);
    notice->setObjectName(QStringLiteral("notice"));
    notice->setWordWrap(true);
    texts->addWidget(notice);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dlg);
    QPushButton* sysInfo = buttons->addButton(QStringLiteral("ｼｽﾃﾑ情報(&S)"), QDialogButtonBox::ActionRole);
    // No system information program exists on this platform.
    connect(sysInfo, &QPushButton::clicked, &dlg, [&dlg] { MessageBoxId(IDS_SYSTEM_INFO_FAILED, MB_OK, {}, &dlg); });
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    layout->addWidget(buttons);
    dlg.exec();
}

void CVidavuApp::OnFileNew()
{
    if (!m_doc || !m_doc->SaveModified()) return;
    m_doc->OnNewDocument();
}

QString CVidavuApp::PromptOpenFile(const QString& startFolder) const
{
    if (m_openPrompt) return m_openPrompt();
    CPAFileDlg dlg(true, QStringLiteral(".zaz"), {}, 0x1846, QStringLiteral("ペルシモアルバムファイル (*.zaz)|*.zaz|すべてのファイル (*.*)|*.*||"), m_frame);
    dlg.setWindowTitle(QStringLiteral("開く"));
    if (!startFolder.isEmpty()) dlg.setDirectory(QFileInfo(startFolder).isDir() ? startFolder : QFileInfo(startFolder).absolutePath());
    return dlg.DoModal() == IDOK ? dlg.GetPathName() : QString();
}

void CVidavuApp::OnFileOpen()
{
    const QString path = PromptOpenFile({});
    if (path.isEmpty()) return;
    OpenDocumentFile(path);
}

void CVidavuApp::installFileCommandHost()
{
    DocumentFileHost host;
    host.sharedFolder = [this] { return m_sharedFolder; };
    host.openDocumentFile = [this](const QString& path) { return OpenDocumentFile(path) != nullptr; };
    host.anotherInstanceRunning = [this] { return m_frame && m_frame->IsAnotherInstanceRunning(); };
    host.closeMainWindow = [this] {
        if (m_frame) QMetaObject::invokeMethod(m_frame, "close", Qt::QueuedConnection);
    };
    host.activateAlbumView = [this] {
        if (m_frame) m_frame->ActivateAlbumView();
    };
    host.loadPhotoIds = [this] { return m_frame ? m_frame->LoadWorkPhotoIds() : 0; };
    host.showPage = [this](int page) {
        if (CVidavuView* view = m_frame ? m_frame->GetAlbumView() : nullptr) view->ShowPage(page, true, true);
    };
    host.chooseAlbumToImport = [this](const QString& start) { return PromptOpenFile(start); };
    host.chooseSaveAsPath = [this](const QString& proposed) {
        if (m_saveAsPrompt) return m_saveAsPrompt(proposed);
        return QFileDialog::getSaveFileName(m_frame, QStringLiteral("名前を付けて保存"), proposed,
                                            QStringLiteral("ペルシモアルバムファイル (*.zaz)"), nullptr, QFileDialog::DontUseNativeDialog);
    };
    host.startProgram = [](const QString& program, const QStringList& arguments) { return StartProgram()(program, arguments); };
    // Old photo data and old albums.
    host.converting = [] { return CVidavuDoc::IsConvertingOldData(); };
    host.oldDataStandardId = [this] { return OldData::GetOldDataStandardId(m_oldDataKind, m_sharedFolder, m_programFolder); };
    CVidavuDoc::SetFileCommandHost(std::move(host));
    OldDataHost old;
    old.sharedFolder = [this] { return m_sharedFolder; };
    old.convertOldAlbumData = [this](const QString& folder, const QString& name) { return ConvertOldAlbumData(folder, name); };
    old.openDocumentFile = [this](const QString& path) { return OpenDocumentFile(path) != nullptr; };
    old.loadPhotoIds = [this] { return m_frame && m_frame->LoadWorkPhotoIds() != 0; };
    old.importOldData = [this](int kind, const QString& oldFolder, const QString& shared) {
        return m_frame ? RunOldDataImport(m_doc, m_frame->GetWorkPhotoStore(), m_frame, kind, oldFolder, shared,
                                                   [this](const QString& folder, const QString& name) {
                                                       return ConvertOldAlbumData(folder, name);
                                                   })
                        : 0;
    };
    old.anotherInstanceRunning = [this] { return m_frame && m_frame->IsAnotherInstanceRunning(); };
    old.closeMainWindow = [this] {
        if (m_frame) QMetaObject::invokeMethod(m_frame, "close", Qt::QueuedConnection);
    };
    old.postCommand = [this](int id) { PostCommand(id); };
    CVidavuDoc::SetOldDataHost(std::move(old));
    CPAFileDlg::SetPagePreview(&RenderAlbumFirstPage);
}

void CVidavuApp::OnFilePrintSetup()
{
    if (!m_printer) m_printer = std::make_unique<QPrinter>();
    QPageSetupDialog dlg(m_printer.get(), m_frame);
    dlg.exec();
}

QStringList CVidavuApp::GetRecentFileList() const { return CVidavuDoc::GetRecentAlbumList(); }

void CVidavuApp::AddToRecentFileList(const QString& path)
{
    if (!path.isEmpty()) CVidavuDoc::AddToRecentAlbumList(QFileInfo(path).absoluteFilePath());
}

#include "moc_vidavuapp.cpp"
