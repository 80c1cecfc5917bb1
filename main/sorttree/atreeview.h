#pragma once
// The sorting tree view of a sorting row (tree-mode combo box above the tree). This is the
// least the shell needs until the sorting tree is built: the pane index, the initial update,
// the stored mode state and the command states (none allowed yet).
#include <QWidget>

class QComboBox;
class QTreeWidget;

class CATreeView : public QWidget {
    Q_OBJECT
public:
    explicit CATreeView(QWidget* parent = nullptr);

    void SetPaneIndex(int row) { m_paneIndex = row; }
    int GetPaneIndex() const { return m_paneIndex; }
    void OnInitialUpdate() {}
    // Stores the selected folder and expansion of the shown tree mode in the document.
    void StoreModeState() {}
    // Carries a tree command out on this pane's tree, as the tree's context menu does.
    void RunCommand(int treeCommand) { m_lastCommand = treeCommand; }
    int lastCommand() const { return m_lastCommand; }
    // Fills the 22 command states of the tree control; 0: no tree mode yet (all left 0).
    int GetCommandStates(int states[22]) const;

private:
    int m_paneIndex = 0;
    int m_lastCommand = 0;
    QComboBox* m_mode;
    QTreeWidget* m_tree;
};
