#pragma once
// The application object of the main program: exactly one per process (GetVidavuApp()). It owns
// the program's folders, the launch data of the book it was started for, the read-only flag and
// the command router; InitInstance brings the program up for one launch path and opens the
// first album, ExitInstance releases what it acquired. It is the last target of the command
// route. It owns the photo database layer's pool from construction to destruction and registers
// it as the application's pool (GetApplicationDatabasePool); its destruction discards what was
// not saved, closes every database and unregisters the pool. UI thread only.
#include "appcontext.h"
#include "commandtarget.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class CDaoDatabasePool;
class CMainFrame;
class CSessionEndWatch;
class CVidavuDoc;
class CommandRouter;

class CVidavuApp : public QObject, public CommandTarget, public CAppContext {
    Q_OBJECT
public:
    explicit CVidavuApp(QObject* parent = nullptr);
    ~CVidavuApp() override;

    // Folders, all below the program folder (the XML viewer folder beside it).
    QString GetProgramFolder() const { return m_programFolder; }
    // The root of the program folder's volume (there are no drive letters here).
    QString GetProgramDrive() const;
    QString GetTemplateFolder() const { return m_templateFolder; }
    QString GetUserFolder() const { return m_userFolder; }
    QString GetXmlViewerFolder() const { return m_xmlViewerFolder; }
    QString GetXmlFolder() const { return m_xmlFolder; }
    QString GetXmlMakerFolder() const { return m_xmlMakerFolder; }
    QString GetXmlUserFolder() const { return m_xmlUserFolder; }
    QString GetXmlMakerDbFolder() const { return m_xmlMakerDbFolder; }
    QString GetXmlUserDbFolder() const { return m_xmlUserDbFolder; }
    QString GetXmlTreeTemplateFolder() const { return m_xmlTreeTemplateFolder; }
    QString GetXmlTreeUserFolder() const { return m_xmlTreeUserFolder; }

    // Launch data.
    QString GetLaunchPath() const { return m_launchPath; }
    QString GetBookDbName() const { return m_bookDbName; }
    qint64 GetBookDbSize() const { return m_bookDbSize; }
    QString GetLaunchParam() const { return m_launchParam; }
    QString GetSharedFolder() const { return m_sharedFolder; }
    QString GetWorkFolder() const { return m_workFolder; }

    int IsReadOnlyMode() const { return m_readOnly; }
    void SetReadOnlyMode(int flag) override;
    bool HandOverAlbumToOtherInstance(const QString& infoFile) override;
    int RenderCurrentPageImage(const QString& file) override;
    int AskIndexClose(const QString& albumPrefix, int mode) override;
    int GetOldDataKind() const { return m_oldDataKind; }
    void SetOldDataKind(int kind) { m_oldDataKind = kind; }
    int IsEditModeChosen() const override { return m_editModeChosen; }
    // True once a work's album was open in this run (it stays true after the album closes).
    bool WasWorkOpened() const;
    bool IsWorkOpen() const;
    void SetEditModeChosen(int flag) override { m_editModeChosen = flag; }
    void SetPasteSourceFolder(const QString& folder) { m_pasteSourceFolder = folder; }
    QString GetPasteSourceFolder() const { return m_pasteSourceFolder; }

    // Shows "編集モードの選択" and hands the choice to the document; the flag stays 1 unless
    // cancelled.
    void ChooseEditMode() override;
    int SetPhotoItemIdsForPhotos(const QList<qint32>& photoIds) override;
    int SetPhotoItemIds(qint32 photoId) override;
    int ImportDroppedFiles(const QStringList& paths) override;
    void EnableMainWindow(int flag) override;
    int GetViewMode() const override;
    CWorkPhotoStore* GetWorkPhotoStore() override;
    CAsBuiltOcxDlg* GetAsBuiltOcxHost() override;
    // 0 current data, 1 and 3 data of the older product, 2 of its XML edition.
    int DetectOldData() const { return DetectOldDataIn(m_sharedFolder); }
    static int DetectOldDataIn(const QString& sharedFolder);
    // Converts old album data (folder/name) into the current form; 1 on success, 0 on failure
    // after its message.
    int ConvertOldAlbumData(const QString& folder, const QString& name);
    void RemoveFromRecentAlbumList(const QString& path);

    // Start-up: false ends the program (after the step's message). arguments as from main().
    bool InitInstance(const QStringList& arguments);
    int ExitInstance();
    // Opens an album into the one document, or hands a ".pex" to the desktop while an album is
    // open; the document, or null when refused.
    CVidavuDoc* OpenDocumentFile(const QString& path);
    void OnAppAbout();
    // 57600: a new document after the current one agreed to close. 57601: an album file chosen
    // by the user opened. 57606: the printer's page setup.
    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();
    // The file prompts of opening an album file and of save as (tests replace them); empty when
    // cancelled.
    void SetOpenFilePrompt(std::function<QString()> prompt) { m_openPrompt = std::move(prompt); }
    void SetSaveAsPrompt(std::function<QString(const QString&)> prompt) { m_saveAsPrompt = std::move(prompt); }
    // The recent-album list (profile section "RecentAlbumList", "ZazPath%d", 10 entries, newest
    // first), written at once.
    QStringList GetRecentFileList() const;
    void AddToRecentFileList(const QString& path);

    CVidavuDoc* GetDocument() const { return m_doc; }
    CMainFrame* GetMainFrame() const { return m_frame; }
    CommandRouter* GetRouter() const { return m_router; }
    // The database pool, with its workspace opened at construction; never null while the
    // application object lives. Owned by the application: borrow, never delete.
    CDaoDatabasePool* GetDatabasePool() const { return m_pool.get(); }
    // Ends the work of the current pool (an open transaction is rolled back, every database
    // closed), destroys it and makes, opens and registers a new one; used when a change of the
    // delivery standard makes every database open anew. The new pool.
    CDaoDatabasePool* ReplaceDatabasePool();
    // Queues a command to the main window's route.
    void PostCommand(int id) override;
    void RebuildPanes() override;
    bool IsCommandEnabled(int id) override;
    bool RunCommand(int id) override;

    // A registry value under the key that a launch path names ("HKEY_CURRENT_USER\\...");
    // empty when the key or the value is missing, not a text or longer than the path-value limit.
    static QString ReadLaunchRegistryValue(const QString& launchPath, const QString& name);

    // The launcher's converter program and its success marker (program folder).
    static QString ConverterProgramName() { return QStringLiteral("Morvane"); }
    static QString ConverterMarkerName() { return QStringLiteral("Morvok.ini"); }

    // Sees every launcher-library call of the start and the end (its ordinal and result; 0 for
    // the calls that answer nothing), so that tests can tell which calls were made. Empty: none.
    using ZaVECallObserver = std::function<void(int ordinal, int result)>;
    static void SetZaVECallObserver(ZaVECallObserver observer);
    // Starts a program apart from this one (a further copy of this program); true when it
    // started. Replaceable so that tests see what would start.
    using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
    static ProgramStarter& StartProgram();

private:
    // Starts this program on the work the album was last opened in; false when that is unknown.
    bool OpenOtherWork(const QString& albumPath);
    // The document's file commands reach the application through this host.
    void installFileCommandHost();
    QString PromptOpenFile(const QString& startFolder) const;
    std::function<QString()> m_openPrompt;
    std::function<QString(const QString&)> m_saveAsPrompt;
    std::unique_ptr<class QPrinter> m_printer;

    // ---- Book connection (launcher library) --------------------------------------------------
    // Connects to the book of the launch path and reads the launch values (book database name
    // and size, launch parameter, shared folder), each failure shown with its message.
    // Without a launch path nothing is connected and the program runs without a book.
    // The launcher library is not wired in yet: a launch path always fails to connect.
    bool ConnectToBook();
    // Closes the shared folder (when one was opened) and ends the connection.
    void DisconnectFromBook();
    // ------------------------------------------------------------------------------------------

    void seedLastUsedAlbums();
    // Makes the pool, opens its workspace and registers it.
    void createDatabasePool();
    // Rolls back an open transaction, closes everything, unregisters and destroys the pool.
    void destroyDatabasePool();

    bool openFirstAlbum();
    QList<CommandTarget*> route() const;

    QString m_programFolder, m_templateFolder, m_userFolder, m_xmlViewerFolder, m_xmlFolder, m_xmlMakerFolder,
        m_xmlUserFolder, m_xmlMakerDbFolder, m_xmlUserDbFolder, m_xmlTreeTemplateFolder, m_xmlTreeUserFolder;
    QString m_firstArgument;
    QString m_launchPath;
    QString m_bookDbName;
    qint64 m_bookDbSize = 0;
    QString m_launchParam;
    QString m_sharedFolder;
    QString m_workFolder;
    QString m_pasteSourceFolder;
    int m_readOnly = 0;
    int m_oldDataKind = 0;
    int m_editModeChosen = 0;
    bool m_workOpened = false;
    CommandRouter* m_router;
    std::unique_ptr<CDaoDatabasePool> m_pool;
    CVidavuDoc* m_doc = nullptr;
    CMainFrame* m_frame = nullptr;
    CSessionEndWatch* m_sessionEnd = nullptr;
    // The close question's answer given at a logout's turn to ask: the save it asks for and the
    // close that ends the program at the manager's die take it without asking again, the close
    // as long as nothing changed since (the changes noted then). A close the user makes
    // meanwhile asks as ever.
    std::optional<int> m_sessionCloseAnswer;
    quint64 m_changesAtAnswer = 0;
    bool m_closingAsAnswered = false;  // the answer is acted on
    bool askSessionCloseQuestion();
    bool closeAsAnswered();
    QString whyNoLogoutNow() const;
};

// The one application object (null before it is made and after it is gone).
CVidavuApp* GetVidavuApp();
