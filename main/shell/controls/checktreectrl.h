#pragma once
// A tree whose items carry check boxes, with rules that spread a check down to an item's subtree
// and up to its ancestors and show in bold which branches hold checked items.
//
// Check state of an item: -1 no box, 0 unchecked, 1 checked. Rule flags (Init):
//   2  a check or uncheck spreads over the item's whole subtree
//   4  a parent is checked when any child is checked (else only when no child is unchecked)
//   8  unchecking leaves the ancestors alone, and UncheckBranch clears only the descendants
// A click on an item's box toggles it by these rules (OnStateIconClick). UI thread only.
#include <QTreeWidget>

class CheckTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    enum Rules { SpreadDown = 2, AnyChildChecks = 4, UncheckKeepsAncestors = 8 };

    explicit CheckTreeCtrl(QWidget* parent = nullptr);

    void Init(int rules);
    int rules() const { return m_rules; }
    // Inserts an item under parent (null: top level) after another (null: at the end) with a box
    // in the given state.
    QTreeWidgetItem* InsertCheckItem(const QString& text, QTreeWidgetItem* parent = nullptr,
                                     QTreeWidgetItem* after = nullptr, bool checked = false);
    // An item without a box (it stops the upward walk of the rules).
    QTreeWidgetItem* InsertPlainItem(const QString& text, QTreeWidgetItem* parent = nullptr);
    void SetUnchecked(QTreeWidgetItem* item);
    void SetChecked(QTreeWidgetItem* item);
    int GetCheck(const QTreeWidgetItem* item) const;
    bool IsBold(const QTreeWidgetItem* item) const;

    void OnStateIconClick(QTreeWidgetItem* item);
    // "配下にチェックを付ける" and "配下のチェックを外す".
    void CheckBranch(QTreeWidgetItem* item);
    void UncheckBranch(QTreeWidgetItem* item);
    int GetCheckedCount() const;
    // The boxes as shown: a checked item with an unchecked item anywhere below it shows a
    // partial tick (its state stays checked). The rules' operations call it; a caller that sets
    // states itself calls it afterwards.
    void RefreshShownChecks();

signals:
    void checksChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setState(QTreeWidgetItem* item, bool checked);
    void setSubtree(QTreeWidgetItem* item, bool checked);
    void updateAncestors(QTreeWidgetItem* item);
    void updateBold(QTreeWidgetItem* item);
    void setBold(QTreeWidgetItem* item, bool on);
    int countChecked(QTreeWidgetItem* item) const;
    bool refreshShown(QTreeWidgetItem* item);  // true: the item and all below it are checked

    int m_rules = 0;
};
