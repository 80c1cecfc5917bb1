#pragma once
// What the sorting trees read from and hand to the album document. The document implements it
// (the album library sits above this one); the trees reach it through the pointer their control
// is given. UI thread only.
#include "photofolderquery.h"

#include <QMap>
#include <QString>

class QObject;

// The summary of the selected folder shown beside the panes.
struct SortFolderInfo {
    QString label;
    qint32 photoCount = 0;
    qint32 incompleteCount = 0;
    qint32 subtreePhotoCount = 0;
    qint32 subtreeIncompleteCount = 0;
    int treeMode = 0;
};

class CSortTreeDocument {
public:
    virtual ~CSortTreeDocument() = default;

    virtual QString GetAlbumFolder() const = 0;
    virtual int GetPaneTreeModeOf(int pane) const = 0;
    virtual void SetPaneTreeModeOf(int pane, int mode) = 0;
    virtual int GetActivePaneIndex() const = 0;
    virtual int GetScreenModeRows() const = 0;
    // The selected folder and the first visible folder of a pane (-3 none), shared by its modes.
    virtual qint32 GetPaneFolder(int pane) const = 0;
    virtual void SetPaneFolder(int pane, qint32 folder) = 0;
    virtual qint32 GetPaneFirstVisible(int pane) const = 0;
    virtual void SetPaneFirstVisible(int pane, qint32 folder) = 0;
    virtual void SetSelectedCategoryPath(const CategoryFolderValues& path) = 0;
    virtual void SetSelectedDateText(const QString& date) = 0;
    // The shooting location a row selected: its id and name (-1 and empty for the root and 未仕分け).
    virtual void SetSelectedPointFolder(qint32 /*id*/, const QString& /*name*/) {}
    virtual void SetSelectedFolderInfo(const SortFolderInfo& info) = 0;
    // The folder the dragged photos come from (-2: the trash).
    virtual qint32 GetDragSourceFolder() const = 0;
    // The shown photo items of the standard, for recomputing the required-items flags; null
    // while none are loaded (the stored flags are counted as they are).
    virtual const QList<ItemDefinition>* GetShownPhotoItems() const = 0;
    // The folders copied for pasting, one for each tree that copies: kind 0 classification, 3
    // custom; a folder id of 0 or less clears the kind's copy.
    virtual void SetTreeClipboard(int kind, qint32 folder)
    {
        if (kind == 0 || kind == 3) m_clipboardFolders[kind == 3] = folder > 0 ? folder : 0;
    }
    // The copied folder of kind (0 none).
    virtual qint32 GetTreeClipboard(int kind) const { return kind == 0 || kind == 3 ? m_clipboardFolders[kind == 3] : 0; }
    // Preference: whether the photo title follows a classification level (1 on, 0 off), and
    // the level 1-3 in *level.
    virtual int GetPhotoTitleLink(int* level = nullptr) const = 0;
    // Preference: a changed shooting date also sets the photo files' times.
    virtual int GetSortFileUpdateFlag() const { return 0; }

    // The pane whose folder the main window's commands and summary follow.
    virtual void SetActivePane(int /*pane*/) {}
    // The tree view of a shown sorting row (null when the row is not shown): the other pane's
    // view receives the changes made in this one.
    virtual QObject* GetTreeViewWindow(int /*pane*/) const { return nullptr; }
    // The row's photo list shows the folder of the work folder; force loads it again even when
    // it is the folder shown.
    virtual void ShowFolderPhotos(int /*pane*/, qint32 /*folder*/, const QString& /*workFolder*/, int /*force*/) {}
    // Every shown sorting row's photo list reads its folder again, in place.
    virtual void RefreshPhotoLists() {}
    // The work's delivery standard: the folder of its item database and that database's name.
    virtual QString GetStandardFolder() const { return QString(); }
    virtual QString GetStandardDbName() const { return QString(); }
    // Notices to the shown rows: each photo list's row of a photo (wParam) takes its incomplete
    // mark (lParam 1 incomplete); each tree view recounts (posted).
    virtual void NotifyPhotoLists(qintptr /*wParam*/, qintptr /*lParam*/) {}
    virtual void RefreshTreePanes() {}
    // Whether the work's delivery standard is a building-works one, whose folder names become
    // folders on disk.
    virtual bool IsKnownStandard() const { return false; }
    // The path values (item id -> folder name) of the custom folder selected in a pane; the
    // photo import files new photos with them.
    virtual void SetSelectedCustomValues(int pane, const QMap<qint32, QString>& values)
    {
        if (pane == 0 || pane == 1) m_customValues[pane] = values;
    }
    virtual QMap<qint32, QString> GetSelectedCustomValues(int pane) const
    {
        return pane == 0 || pane == 1 ? m_customValues[pane] : QMap<qint32, QString>();
    }
    // Photos dropped on a custom folder whose next level is linked: 0 stored there, 1
    // distributed below it, 2 ask. Save makes an answer the preference.
    virtual int GetCustomPhotoMoveMode() const { return 2; }
    virtual void SaveCustomPhotoMoveMode(int /*mode*/) {}

private:
    QMap<qint32, QString> m_customValues[2];
    qint32 m_clipboardFolders[2] = {0, 0};
};
