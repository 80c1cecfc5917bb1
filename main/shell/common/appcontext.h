#pragma once
// What the libraries below the application object may ask of it. The application object
// implements it and registers itself for its lifetime, so that the album, sorting and photo
// libraries can reach it without linking the shell (which links them). UI thread only.

#include <QList>
#include <QString>
#include <QStringList>

class CAsBuiltOcxDlg;
class CWorkPhotoStore;

class CAppContext {
public:
    virtual ~CAppContext() = default;

    // Shows "編集モードの選択" and hands the choice to the document.
    virtual void ChooseEditMode() = 0;
    virtual int IsEditModeChosen() const = 0;
    virtual void SetEditModeChosen(int flag) = 0;
    // Queues a command to the main window's route.
    virtual void PostCommand(int id) = 0;
    // The sorting panes of the current view mode built anew at once, on the work's databases as
    // they are now: after the databases were closed and opened again under the open work.
    virtual void RebuildPanes() {}
    // A command of the main window's route offered elsewhere (a pane's context menu): whether
    // the route enables it now, and running it. false: no main window, or not run.
    virtual bool IsCommandEnabled(int /*id*/) { return false; }
    virtual bool RunCommand(int /*id*/) { return false; }
    // Hands photos whose title changed to the main window (their drawings' titles follow).
    virtual int SetPhotoItemIdsForPhotos(const QList<qint32>& /*photoIds*/) { return 0; }
    // One photo's "ID_%s" columns rewritten from its item tables; 1 done.
    virtual int SetPhotoItemIds(qint32 /*photoId*/) { return 0; }
    // Files dropped on a photo list, handed to the photo import; its result (0: nothing taken).
    virtual int ImportDroppedFiles(const QStringList& /*paths*/) { return 0; }
    // Modal screens disable the main window's panes, bars and menus while open (1 enables).
    virtual void EnableMainWindow(int /*flag*/) {}
    // 1 album, 2 sorting two-tier, 3 sorting one-tier, 4 sorting and album.
    virtual int GetViewMode() const { return 2; }
    // The work photo store keyed to the open document; null without a main window.
    virtual CWorkPhotoStore* GetWorkPhotoStore() { return nullptr; }
    // The main frame's hidden host of the maker's controls; null without a main window.
    virtual CAsBuiltOcxDlg* GetAsBuiltOcxHost() { return nullptr; }
    // The application's read-only flag (the main window's commands follow it).
    virtual void SetReadOnlyMode(int /*flag*/) {}
    // When another running copy has the album information file open: brings it to the front,
    // closes this copy's main window and answers true. false when none has it.
    virtual bool HandOverAlbumToOtherInstance(const QString& /*infoFile*/) { return false; }
    // The album view's current page rendered into an image file for the launcher; 1 done.
    virtual int RenderCurrentPageImage(const QString& /*file*/) { return 0; }
    // The close question of the launcher's index control: -90 cancel, -16 discard, else save.
    virtual int AskIndexClose(const QString& /*albumPrefix*/, int /*mode*/) { return 0; }
};

// The registered application (null before it is made and after it is gone).
CAppContext* GetAppContext();
// Registers the application; null unregisters. The caller keeps ownership.
void SetAppContext(CAppContext* context);

#include <QString>
// The application's profile ("土木ペルシモ設定値" under "VB and VBA Program Settings"), where the
// recent lists and the small per-user values of the controls are kept.
QString AppProfileName();
