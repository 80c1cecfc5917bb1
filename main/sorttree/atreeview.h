#pragma once
// The sorting tree view of a sorting row: the tree-mode list above the pane's sorting tree. It
// keeps the pane's mode in the document, rebuilds the tree when the mode changes and hands the
// folder selection on.
#include <QWidget>

class QComboBox;
class QMenu;
class QToolButton;
class QTreeWidgetItem;
class CmTreeCtrl;
class CSortTreeDocument;
struct SortPaneNotice;

class CATreeView : public QWidget {
    Q_OBJECT
public:
    explicit CATreeView(QWidget* parent = nullptr);

    void SetPaneIndex(int row);
    int GetPaneIndex() const { return m_paneIndex; }
    // The document the trees read and publish to; the tree is built at the initial update.
    void SetDocument(CSortTreeDocument* document) { m_document = document; }
    // Opens the work's tree databases and builds the pane's tree with its saved selection.
    void OnInitialUpdate();
    // Stores the selected folder and first visible folder of the shown tree mode in the document.
    void StoreModeState();
    // Carries a tree command out on this pane's tree, as the tree's context menu does.
    void RunCommand(int treeCommand);
    int lastCommand() const { return m_lastCommand; }
    // Fills the 22 command states of the tree control; 0: no tree mode yet (all left 0).
    int GetCommandStates(int states[22]) const;

    // Shows tree mode 0-4 in this pane (as choosing it in the list does). The search results
    // are refused while the other pane of the two-tier screen shows them.
    void ChangeTreeMode(int mode);
    // The mode list as it opens: without "検索結果一覧" while the other pane of the two-tier
    // screen shows the search results, with it otherwise.
    void UpdateModeList();
    CmTreeCtrl* Tree() const { return m_tree; }
    QComboBox* ModeList() const { return m_mode; }
    // The pane toolbar's buttons 1130-1133 (up, down, expand, collapse).
    QToolButton* ToolbarButton(int id) const;
    // The context menu as it would open over the selected folder.
    void FillContextMenu(QMenu* menu) const;
    // The row's photo list loads the selected folder (force 1: also when it shows it already);
    // the active pane first publishes the folder.
    void ReloadPhotoList(int force = 0);

protected:
    // The messages of the document, the photo import and list, and the other pane.
    bool event(QEvent* e) override;

private:
    bool OtherPaneShowsSearch() const;
    qintptr onMessage(unsigned message, qintptr wParam, qintptr lParam);
    // The other pane moved a folder of mode: the same move here, keeping this pane's selection
    // and the expansion of the folder's ancestors.
    void mirrorMove(qint32 folder, bool up);
    void mirrorDelete(qint32 folder);
    // A filing notice of mode: recount (countsOnly) or rebuild keeping the view, then recount key.
    void filingNotice(int mode, const SortPaneNotice* notice, qint32 recountFolder);
    void onModeChosen(int index);
    void onSelectionChanged();
    void onItemExpanded(QTreeWidgetItem* item, bool expanded);
    void showContextMenu(const QPoint& pos);

    int m_paneIndex = 0;
    int m_lastCommand = 0;
    bool m_built = false;
    CSortTreeDocument* m_document = nullptr;
    QComboBox* m_mode;
    QToolButton* m_buttons[4] = {};
    CmTreeCtrl* m_tree;
};
