/*
 * Keeps a three-way state per item (no box, unchecked, checked) in a private data role and draws
 * the box as a separate, derived view of it. A click on a box or the space key goes to
 * OnStateIconClick, which changes the item or its subtree, then works up through the ancestors,
 * then the bold marks, then the shown boxes, and emits checksChanged. That order matters, because
 * each step reads what the one before it wrote. The rule flags in m_rules decide how far a change
 * spreads, so Init belongs before the first click.
 */
#include "checktreectrl.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {
constexpr int kStateRole = Qt::UserRole + 40;  // state image: 0 no box, 1 unchecked, 2 checked
}

CheckTreeCtrl::CheckTreeCtrl(QWidget* parent) : QTreeWidget(parent) { setHeaderHidden(true); }

void CheckTreeCtrl::Init(int rules) { m_rules = rules; }

QTreeWidgetItem* CheckTreeCtrl::InsertCheckItem(const QString& text, QTreeWidgetItem* parent, QTreeWidgetItem* after, bool checked)
{
    QTreeWidgetItem* item = nullptr;
    if (parent) item = after ? new QTreeWidgetItem(parent, after) : new QTreeWidgetItem(parent);
    else item = after ? new QTreeWidgetItem(this, after) : new QTreeWidgetItem(this);
    item->setText(0, text);
    setState(item, checked);
    return item;
}

QTreeWidgetItem* CheckTreeCtrl::InsertPlainItem(const QString& text, QTreeWidgetItem* parent)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    // Role value 0 makes GetCheck answer -1, so clicks and the space key leave this item's state
    // alone.
    item->setData(0, kStateRole, 0);
    return item;
}

// Writes the three marks of a state together: the role value the rules read, the box the view
// paints and the item's own bold font. Ancestors are not touched and no signal is sent, so a
// caller outside the rules must also call RefreshShownChecks.
void CheckTreeCtrl::setState(QTreeWidgetItem* item, bool checked)
{
    if (!item) return;
    item->setData(0, kStateRole, checked ? 2 : 1);
    // The box is drawn by the view; clicks go through the rules, not the view's own toggle.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    setBold(item, checked);
}

void CheckTreeCtrl::SetUnchecked(QTreeWidgetItem* item) { setState(item, false); }
void CheckTreeCtrl::SetChecked(QTreeWidgetItem* item) { setState(item, true); }

int CheckTreeCtrl::GetCheck(const QTreeWidgetItem* item) const
{
    // The stored value is one higher than the answer: 2 gives 1, 1 gives 0, and 0 or a missing
    // value gives -1. A null item also answers -1.
    return item ? (item->data(0, kStateRole).toInt() & 3) - 1 : -1;
}

void CheckTreeCtrl::setBold(QTreeWidgetItem* item, bool on)
{
    QFont f = item->font(0);
    if (f.bold() == on) return;
    f.setBold(on);
    item->setFont(0, f);
}

bool CheckTreeCtrl::IsBold(const QTreeWidgetItem* item) const { return item && item->font(0).bold(); }

void CheckTreeCtrl::setSubtree(QTreeWidgetItem* item, bool checked)
{
    if (GetCheck(item) >= 0) setState(item, checked);
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        setState(child, checked);
        setSubtree(child, checked);
    }
}

// Recomputes each ancestor from its direct children, nearest first, so that a parent's new state
// counts when the grandparent is worked out. With children in states 0 and 1 the parent becomes
// checked under AnyChildChecks and unchecked without it. Children without a box (-1) count neither
// as checked nor as unchecked.
void CheckTreeCtrl::updateAncestors(QTreeWidgetItem* item)
{
    for (QTreeWidgetItem* a = item->parent(); a; a = a->parent()) {
        // An ancestor without a box ends the walk, so boxes above it keep their states.
        if (GetCheck(a) < 0) break;
        bool checked = false;
        if (m_rules & AnyChildChecks) {
            for (int i = 0; i < a->childCount() && !checked; ++i) checked = GetCheck(a->child(i)) == 1;
        } else {
            checked = true;
            for (int i = 0; i < a->childCount() && checked; ++i) checked = GetCheck(a->child(i)) != 0;
        }
        setState(a, checked);
    }
}

// Makes an ancestor bold when it is checked itself or has a bold child. Looking one level down is
// enough, since the walk goes upward and each child's mark already stands for what lies below it.
// Unlike updateAncestors it passes through items without a box up to the top level.
void CheckTreeCtrl::updateBold(QTreeWidgetItem* item)
{
    for (QTreeWidgetItem* a = item->parent(); a; a = a->parent()) {
        bool bold = GetCheck(a) == 1;
        for (int i = 0; i < a->childCount() && !bold; ++i) bold = IsBold(a->child(i));
        setBold(a, bold);
    }
}

void CheckTreeCtrl::OnStateIconClick(QTreeWidgetItem* item)
{
    if (!item || GetCheck(item) < 0) return;
    if (GetCheck(item) == 1) {
        if (m_rules & SpreadDown) setSubtree(item, false);
        else setState(item, false);
        // The ancestors keep their check states here, but their bold marks and partial ticks
        // depend on the item and still have to be redone.
        if (m_rules & UncheckKeepsAncestors) {
            updateBold(item);
            RefreshShownChecks();
            emit checksChanged();
            return;
        }
    } else {
        if (m_rules & SpreadDown) setSubtree(item, true);
        else setState(item, true);
    }
    // The ancestors' states come first because updateBold reads them.
    updateAncestors(item);
    updateBold(item);
    RefreshShownChecks();
    emit checksChanged();
}

// Checks the whole subtree whether or not SpreadDown is set; the flags still decide what happens
// to the ancestors.
void CheckTreeCtrl::CheckBranch(QTreeWidgetItem* item)
{
    if (!item) return;
    setSubtree(item, true);
    updateAncestors(item);
    updateBold(item);
    RefreshShownChecks();
    emit checksChanged();
}

void CheckTreeCtrl::UncheckBranch(QTreeWidgetItem* item)
{
    if (!item) return;
    if (m_rules & UncheckKeepsAncestors) {
        // Starting at the children leaves the item's own state as it was, and without
        // updateAncestors the states above it stay too.
        for (int i = 0; i < item->childCount(); ++i) setSubtree(item->child(i), false);
        // The item's own bold mark follows what is left below it.
        bool bold = GetCheck(item) == 1;
        setBold(item, bold);
        updateBold(item);
    } else {
        setSubtree(item, false);
        updateAncestors(item);
        updateBold(item);
    }
    RefreshShownChecks();
    emit checksChanged();
}

// Counts the item and its descendants at any depth; an item without a box adds nothing itself, but
// its children are still counted.
int CheckTreeCtrl::countChecked(QTreeWidgetItem* item) const
{
    int n = GetCheck(item) == 1 ? 1 : 0;
    for (int i = 0; i < item->childCount(); ++i) n += countChecked(item->child(i));
    return n;
}

// Works from the leaves up. A checked item with one checked and one unchecked child shows a
// partial tick and answers false, so a checked grandparent turns partial as well. An unchecked
// item shows an empty box even when something below it is checked.
bool CheckTreeCtrl::refreshShown(QTreeWidgetItem* item)
{
    bool below = true;
    // The loop does not stop at the first false, because the remaining children need their boxes
    // refreshed too.
    for (int i = 0; i < item->childCount(); ++i)
        if (!refreshShown(item->child(i))) below = false;
    const int state = GetCheck(item);
    if (state < 0) return below;  // no box: it stands for what is below it
    const Qt::CheckState shown = state == 0 ? Qt::Unchecked : below ? Qt::Checked : Qt::PartiallyChecked;
    // Writing only a changed value avoids needless item change notifications and repaints.
    if (item->checkState(0) != shown) item->setCheckState(0, shown);
    return state == 1 && below;
}

void CheckTreeCtrl::RefreshShownChecks()
{
    for (int i = 0; i < topLevelItemCount(); ++i) refreshShown(topLevelItem(i));
}

int CheckTreeCtrl::GetCheckedCount() const
{
    int n = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) n += countChecked(topLevelItem(i));
    return n;
}

void CheckTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QTreeWidgetItem* item = itemFromIndex(index);
    if (item && GetCheck(item) >= 0) {
        // Rebuilds the geometry of the row so that the style can tell where the box lies. The
        // check indicator feature has to be set, or the style would reserve no space for a box.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
        if (box.contains(event->position().toPoint())) {
            OnStateIconClick(item);
            // Returning before the base class keeps a click on the box from also changing the
            // selection or the current item.
            event->accept();
            return;
        }
    }
    QTreeWidget::mousePressEvent(event);
}

void CheckTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && currentItem() && GetCheck(currentItem()) >= 0) {
        OnStateIconClick(currentItem());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

#include "moc_checktreectrl.cpp"
