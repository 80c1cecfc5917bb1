#pragma once
// CmTreeCtrl: the tree of one sorting pane. It shows one of the five sorting trees of the open
// work at a time, owns one handler per tree mode and forwards to the handler of the mode the
// document records for its pane. It draws each folder's photo count behind its name.
#include "treefolderitem.h"

#include <QIcon>
#include <QTreeWidget>
#include <memory>

class CCategoryTreeMode;
class CPointTreeMode;
class CDateTreeMode;
class CCustomTreeMode;
class CSearchTreeMode;
class CTreeModeBase;
class CSortTreeDocument;
class CPhotoFolderQuery;
class CTreeCategoryTable;
class CTreeCustomTable;
class CPhotoPointTable;
class CPhotoDateTable;
class CFindResultTable;
class QDialog;
class QMenu;

class CmTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CmTreeCtrl(QWidget* parent = nullptr);
    ~CmTreeCtrl() override;

    // Attaches the tables to the work's databases taken from the application's pool (a file
    // that cannot be opened stays unattached; its queries then report their codes).
    void OpenWork(CSortTreeDocument* document);
    CSortTreeDocument* Document() const { return m_document; }
    void SetPaneIndex(int pane);
    int GetPaneIndex() const { return m_pane; }
    // The root's text (the launcher's "NewIndexName"); "新規作成" when empty.
    void SetRootText(const QString& text) { m_rootText = text; }

    // The document's tree mode of this pane (-1 when the pane index is not 0 or 1).
    int PaneMode() const;
    CTreeModeBase* Mode(int mode) const;
    CTreeModeBase* PaneHandler() const { return Mode(PaneMode()); }
    CCategoryTreeMode* CategoryMode() const { return m_category.get(); }
    CPointTreeMode* PointMode() const { return m_point.get(); }
    CDateTreeMode* DateMode() const { return m_date.get(); }
    CCustomTreeMode* CustomMode() const { return m_custom.get(); }
    CSearchTreeMode* SearchMode() const { return m_search.get(); }

    // Rebuilds the whole tree for a mode, keeping (restore 1) or resetting the pane's selection.
    int BuildTree(int mode, int restore);
    bool LookupFolder(qint32 folder, TreeFolderItem& record) const;
    int OnSelectFolder();
    int ShowFolderStatus();
    int RefreshPhotoCounts(int mode);
    // Photos ("id,id,...,") dropped on target; with trash 1 they go to the mode's ゴミ箱. In the
    // two-tier screen the other pane recounts too.
    int DropPhotos(QTreeWidgetItem* target, const QString& photoIds, int trash);
    // The drag format of the photo lists: the photo id text "id,id,...,".
    static QString PhotoIdMimeType() { return QStringLiteral("application/x-rovezeru-photo-ids"); }
    // The folder item under pos (viewport coordinates) that takes dropped photos: any folder but
    // the root, in the date tree only days, 未仕分け and ゴミ箱; none in the search results.
    QTreeWidgetItem* PhotoDropTarget(const QPoint& pos) const;
    // The item shown as drop target during a drag over the tree (null when none).
    QTreeWidgetItem* DropHighlight() const { return itemFromIndex(m_dropHighlight); }
    QModelIndex DropHighlightIndex() const { return m_dropHighlight; }
    // Photos were filed into folder of mode (0-3) elsewhere: recount and redraw (a folder the
    // tree does not hold yet rebuilds the tree first); other modes only redraw.
    int OnSelectTreeFolder(int mode, qint32 folder);
    // Rebuilds the pane's tree of mode from its table, keeping the selection and the first
    // visible folder; then recounts. 0 when mode is not the pane's mode.
    int RebuildKeepingView(int mode);
    // The root text: the launcher value "NewIndexName" read anew (at most 512 characters),
    // else the text set by SetRootText.
    QString ReadRootText() const;
    // Every shown sorting row's photo list reads its folder again, editing its rows in place.
    void RefreshPhotoLists();
    // The other pane's tree view in the two-tier screen while it shows mode; else null.
    QObject* OtherPaneView(int mode) const;
    // Sends a mirror message to OtherPaneView(mode) (nothing when there is none).
    void MirrorToOtherPane(int mode, unsigned message, qintptr wParam, qintptr lParam) const;

    // --- Commands (ids in treecommandids.h) ---
    // Fills the 22 command states for the selected folder; 0 (all 0) for no mode or no selection.
    int GetCommandState(int states[22]) const;
    // Emits the states of the four toolbar buttons; 0 when nothing is selected.
    int UpdateToolbar();
    int OnTreeCommand(int command);
    // Fills the context menu "ツリー操作" for the pane's mode, each action's data its command.
    void PrepareContextMenu(QMenu* menu) const;
    void ExpandSubtree(bool expand);
    // Whether a folder with sub-folders below item is collapsed / expanded.
    void ScanSubtreeExpansion(QTreeWidgetItem* item, bool* collapsed, bool* expanded) const;

    // Runs the command's dialogs (the name dialog, the search dialog); exec() unless set.
    using DialogRunner = std::function<int(QDialog*)>;
    void SetDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    int RunDialog(QDialog* dialog) const;
    // The XML link settings of a custom folder (command 33034): handed the tree and the folder.
    using XmlLinkOpener = std::function<void(CmTreeCtrl*, qint32)>;
    void SetXmlLinkOpener(XmlLinkOpener opener) { m_openXmlLink = std::move(opener); }

    // Image index of image list 0 or 1.
    QIcon Image(int list, int index) const;
    bool IsBusy() const { return m_busy; }
    void SetBusy(bool busy) { m_busy = busy; }
    QTreeWidgetItem* ItemOfFolder(qint32 folder) const;

    CPhotoFolderQuery* Photos() const { return m_photos.get(); }
    CTreeCategoryTable* CategoryTable() const { return m_categoryTable.get(); }
    CTreeCustomTable* CustomTable() const { return m_customTable.get(); }
    CPhotoPointTable* PointTable() const { return m_pointTable.get(); }
    CPhotoDateTable* DateTable() const { return m_dateTable.get(); }
    CFindResultTable* FindTable() const { return m_findTable.get(); }

signals:
    void toolbarStateChanged(int up, int down, int expand, int collapse);

protected:
    // Photos dragged from a photo list are filed into the folder they are dropped on.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setDropHighlight(QTreeWidgetItem* item);
    void ExpansionRule(QTreeWidgetItem* item, int* expand, int* collapse) const;
    void RefreshOtherPane();
    // The name dialog of a classification rename or add; true when it ended with OK.
    bool CategoryNameDialog(int command);
    // The name dialog of a location rename or add; the added location's id (0 none).
    qint32 PointNameDialog(int command);
    // The date dialog of a change or add, shown again while the date is refused; true when a
    // date was applied (the date tree is then rebuilt with it selected).
    bool DateDialog(int command);
    // The custom tree's folder dialogs (rename, add, XML links), copy, paste and delete; and the
    // drop question the custom mode asks through the control.
    void CustomCommand(int command);
    void InstallCustomDialogs();
    // The search dialog (again: the selected search is run anew without it); then the search
    // tree shows the search.
    void SearchCommand(bool again);
    static void MessageBoxForTable(int code);

    CSortTreeDocument* m_document = nullptr;
    int m_pane = 0;
    bool m_busy = false;
    QString m_rootText;
    std::unique_ptr<CTreeCustomTable> m_customTable;
    std::unique_ptr<CTreeCategoryTable> m_categoryTable;
    std::unique_ptr<CPhotoPointTable> m_pointTable;
    std::unique_ptr<CPhotoDateTable> m_dateTable;
    std::unique_ptr<CFindResultTable> m_findTable;
    std::unique_ptr<CPhotoFolderQuery> m_photos;
    std::unique_ptr<CPointTreeMode> m_point;
    std::unique_ptr<CSearchTreeMode> m_search;
    std::unique_ptr<CDateTreeMode> m_date;
    std::unique_ptr<CCategoryTreeMode> m_category;
    std::unique_ptr<CCustomTreeMode> m_custom;
    mutable QHash<qint64, QIcon> m_images;
    DialogRunner m_runDialog;
    XmlLinkOpener m_openXmlLink;
    QPersistentModelIndex m_dropHighlight;
};
