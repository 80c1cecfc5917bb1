/*
 * Runs one pane of the sorting row: a mode list, four toolbar buttons and the tree control, tied
 * to the document that stores the pane's mode. The document and pane index must be set before the
 * initial update, which builds the tree and sets m_built; until a tree is built, most handlers do
 * nothing. User actions travel from widget signals to the tree's mode handler and on to the
 * document, while messages from elsewhere come in through event() and onMessage(). The tree's busy
 * flag mutes the selection and expansion handlers while code changes the tree itself.
 */
#include "atreeview.h"
#include "appcontext.h"
#include "commandids.h"

#include "mtreectrl.h"
#include "sorttreedocument.h"
#include "treecommandids.h"
#include "treemodebase.h"
#include "treepanemessages.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

#include <QComboBox>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <functional>

namespace {
const char* const kSearchModeText = "検索結果一覧";

// The mode list, which brings its items up to date each time it opens.
class ModeCombo : public QComboBox {
public:
    ModeCombo(QWidget* parent, std::function<void()> aboutToOpen) : QComboBox(parent), m_aboutToOpen(std::move(aboutToOpen)) {}
    void showPopup() override
    {
        // The items must be right before the base class lays out the popup, so the callback runs
        // first.
        if (m_aboutToOpen) m_aboutToOpen();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_aboutToOpen;
};
}  // namespace

CATreeView::CATreeView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_mode = new ModeCombo(this, [this] { UpdateModeList(); });
    // An item's index is passed on as the tree mode, so this order must follow the mode numbers.
    // The search results stand last, so taking them out shifts no other entry.
    m_mode->addItems({QStringLiteral("工種仕分け一覧"), QStringLiteral("撮影箇所一覧"), QStringLiteral("撮影日一覧"),
                      QStringLiteral("カスタム仕分け一覧"), QString::fromUtf8(kSearchModeText)});
    m_mode->setEnabled(false);
    m_tree = new CmTreeCtrl(this);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(1);
    bar->addWidget(m_mode, 1);
    // ToolbarButton() finds a button by its distance from ID_TREEBAR_UP, so the rows must stay in
    // the order of the command ids, and the tips below in the same order.
    const std::pair<int, QStyle::StandardPixmap> buttons[] = {{ID_TREEBAR_UP, QStyle::SP_ArrowUp},
                                                              {ID_TREEBAR_DOWN, QStyle::SP_ArrowDown},
                                                              {ID_TREEBAR_EXPAND, QStyle::SP_ToolBarVerticalExtensionButton},
                                                              {ID_TREEBAR_COLLAPSE, QStyle::SP_TitleBarShadeButton}};
    const char* tips[] = {"上へ移動", "下へ移動", "展開", "省略"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setAutoRaise(true);
        b->setIcon(style()->standardIcon(buttons[i].second));
        b->setIconSize(QSize(16, 16));
        b->setToolTip(QString::fromUtf8(tips[i]));
        b->setEnabled(false);
        // The click handler runs long after this loop has ended, so it captures a copy of the id.
        const int id = buttons[i].first;
        connect(b, &QToolButton::clicked, this, [this, id] { RunCommand(id); });
        bar->addWidget(b);
        m_buttons[i] = b;
    }
    // The tree decides which commands apply; a nonzero value enables the button in the same
    // position.
    connect(m_tree, &CmTreeCtrl::toolbarStateChanged, this, [this](int up, int down, int expand, int collapse) {
        m_buttons[0]->setEnabled(up);
        m_buttons[1]->setEnabled(down);
        m_buttons[2]->setEnabled(expand);
        m_buttons[3]->setEnabled(collapse);
    });
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &CATreeView::showContextMenu);
    layout->addLayout(bar);
    layout->addWidget(m_tree, 1);
    // Qt sends activated for a user's choice only, also when the current entry is chosen again.
    // Choosing the shown mode again therefore rebuilds its tree.
    connect(m_mode, &QComboBox::activated, this, &CATreeView::onModeChosen);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CATreeView::onSelectionChanged);
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { onItemExpanded(item, true); });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { onItemExpanded(item, false); });
}

void CATreeView::onItemExpanded(QTreeWidgetItem* item, bool expanded)
{
    // While the tree is busy it is being changed by code, and such expansions are not the user's
    // to pass on.
    if (!m_built || m_tree->IsBusy()) return;
    m_tree->UpdateToolbar();
    if (CTreeModeBase* h = m_tree->PaneHandler()) h->OnItemExpanded(item, expanded);
}

void CATreeView::SetPaneIndex(int row)
{
    m_paneIndex = row;
    m_tree->SetPaneIndex(row);
}

// Without a document or an album folder nothing is opened and m_built stays false, which keeps the
// pane inert.
void CATreeView::OnInitialUpdate()
{
    if (!m_document || m_document->GetAlbumFolder().isEmpty()) return;
    m_tree->OpenWork(m_document);
    // Only one pane shows the search results: when both would, the lower one starts with the
    // classification.
    if (m_paneIndex == 1 && m_document->GetPaneTreeModeOf(0) == kSearchMode && m_document->GetPaneTreeModeOf(1) == kSearchMode) {
        m_document->SetPaneTreeModeOf(1, kCategoryMode);
        m_document->SetActivePane(1);
    }
    // Read only after the correction above, so the lower pane picks up its replaced mode.
    const int mode = m_document->GetPaneTreeModeOf(m_paneIndex);
    {
        const QSignalBlocker block(m_mode);
        m_mode->setCurrentIndex(mode);
    }
    m_mode->setEnabled(true);
    // The 1 asks for the folder the pane remembers; ChangeTreeMode passes 0 to start at the root.
    m_tree->BuildTree(mode, 1);
    // The first screen of a work shows photos, not an empty root.
    if (mode != kSearchMode)
        if (CTreeModeBase* h = m_tree->PaneHandler()) h->SelectFirstFolderWithPhotos();
    // Set only now, so that the selection changes made while building and choosing the first
    // folder do not pass through onSelectionChanged. The photo list is then loaded once, by the
    // call at the end.
    m_built = true;
    m_tree->ShowFolderStatus();
    m_tree->UpdateToolbar();
    ReloadPhotoList(1);
}

// Has to run while the handler of the mode being left is still in place, which is why
// ChangeTreeMode calls it before it builds the new tree.
void CATreeView::StoreModeState()
{
    if (!m_built) return;
    if (CTreeModeBase* h = m_tree->PaneHandler()) {
        h->SaveExpandState();
        h->SaveSelection();
    }
}

bool CATreeView::OtherPaneShowsSearch() const
{
    // Panes 0 and 1 are each other's partner: 1 - 0 is 1 and 1 - 1 is 0. With any other row count
    // or index there is no partner and the answer is false.
    return m_document && m_document->GetScreenModeRows() == 2 && (m_paneIndex == 0 || m_paneIndex == 1) &&
           m_document->GetPaneTreeModeOf(1 - m_paneIndex) == kSearchMode;
}

void CATreeView::UpdateModeList()
{
    // Inserting or removing an item can move the current index; the blocker keeps that from being
    // signalled as a change.
    const QSignalBlocker block(m_mode);
    if (OtherPaneShowsSearch()) {
        // The entry stays while it is this pane's own current one, since removing it would make
        // the list show another mode than the tree.
        if (m_mode->count() == kTreeModeCount && m_mode->currentIndex() != kSearchMode) m_mode->removeItem(kSearchMode);
    } else if (m_mode->count() < kTreeModeCount) {
        m_mode->insertItem(kSearchMode, QString::fromUtf8(kSearchModeText));
    }
}

// Switches the pane in a fixed order: save the old mode's state, store the new mode, build its
// tree, make the pane active, then publish the folder and load its photos. A mode out of range
// changes nothing.
void CATreeView::ChangeTreeMode(int mode)
{
    if (!m_document || mode < 0 || mode >= kTreeModeCount) return;
    if (mode == kSearchMode && OtherPaneShowsSearch()) {
        // The list may still offer it (chosen with the wheel or the keys while closed).
        const QSignalBlocker block(m_mode);
        m_mode->setCurrentIndex(m_document->GetPaneTreeModeOf(m_paneIndex));
        UpdateModeList();
        return;
    }
    StoreModeState();
    // Compared before the next line overwrites the stored mode; afterwards the two would always be
    // equal.
    const bool sameMode = m_built && m_document->GetPaneTreeModeOf(m_paneIndex) == mode;
    m_document->SetPaneTreeModeOf(m_paneIndex, mode);
    {
        const QSignalBlocker block(m_mode);
        m_mode->setCurrentIndex(mode);
    }
    // The pane's folder memory holds an id of the mode it leaves, which means nothing in the
    // new one: a new mode's tree starts at its root, a rebuild of the same one keeps its folder.
    m_tree->BuildTree(mode, sameMode ? 1 : 0);
    m_built = true;
    // Must come before ReloadPhotoList, which publishes the folder only for the active pane.
    m_document->SetActivePane(m_paneIndex);
    m_tree->ShowFolderStatus();
    m_tree->OnSelectFolder();
    m_tree->UpdateToolbar();
    ReloadPhotoList(1);
}

void CATreeView::onModeChosen(int index) { ChangeTreeMode(index); }

void CATreeView::onSelectionChanged()
{
    // Rebuilds and mirrored changes move the current item under the busy flag; without this test
    // each such step would save a selection and load photos.
    if (!m_built || m_tree->IsBusy()) return;
    m_tree->UpdateToolbar();
    CTreeModeBase* h = m_tree->PaneHandler();
    if (!h || !m_document) return;
    h->SaveSelection();
    h->ShowFolderStatus();
    // The user worked in this pane, so it becomes the active one before its folder is published.
    m_document->SetActivePane(m_paneIndex);
    h->OnSelectFolder();
    m_document->ShowFolderPhotos(m_paneIndex, h->SelectedFolderId(), m_document->GetAlbumFolder(), 1);
}

void CATreeView::ReloadPhotoList(int force)
{
    // A pane without a built tree has no folder to show, so it counts as having no handler and the
    // call ends below.
    CTreeModeBase* h = m_built ? m_tree->PaneHandler() : nullptr;
    if (!h || !m_document) return;
    if (m_document->GetActivePaneIndex() == m_paneIndex) {
        h->ShowFolderStatus();
        h->OnSelectFolder();
    }
    // With nothing selected the root stands in, so the photo list still gets a folder to load.
    const qint32 folder = h->SelectedFolderId();
    m_document->ShowFolderPhotos(m_paneIndex, folder == kNoFolder ? kRootFolder : folder, m_document->GetAlbumFolder(), force);
}

bool CATreeView::event(QEvent* e)
{
    if (e->type() != PostedMessageEvent::eventType()) return QWidget::event(e);
    auto* m = static_cast<PostedMessageEvent*>(e);
    // The result is stored in the event itself, where whoever sent it can read the answer once
    // delivery has returned.
    m->setResult(onMessage(m->message(), m->wParam(), m->lParam()));
    return true;
}

// Answers a message for the mode this pane shows. Filing and mirror notices meant for another mode
// change nothing, so a sender need not know what the pane displays. Before the tree is built the
// answer is 0.
qintptr CATreeView::onMessage(unsigned message, qintptr wParam, qintptr lParam)
{
    if (!m_built || !m_document) return 0;
    const int mode = m_document->GetPaneTreeModeOf(m_paneIndex);
    // The meaning of lParam depends on the message: a notice, a mode number, a folder id or a
    // name. This pointer may be used only in the filing cases that really carry a notice.
    const auto* notice = reinterpret_cast<const SortPaneNotice*>(lParam);
    switch (message) {
    case UM_SELECTTREEFOLDER:
        return m_tree->OnSelectTreeFolder(int(wParam), qint32(lParam));
    case UM_TREEDATEFILING:
        // Date filing recounts the folder named in the notice, or the root when there is none; the
        // classification and point cases recount the root.
        if (mode == kDateMode) filingNotice(mode, notice, notice ? notice->key : kRootFolder);
        return 1;
    case UM_TREECATEGORYFILING:
        if (mode == kCategoryMode) filingNotice(mode, notice, kRootFolder);
        return 1;
    case UM_TREEPOINTFILING:
        if (mode == kPointMode) filingNotice(mode, notice, kRootFolder);
        return 1;
    case UM_TREECUSTOMREFRESH:
        if (mode == kCustomMode) {
            // A local notice is enough, because filingNotice reads it during the call and keeps no
            // pointer to it.
            const SortPaneNotice rebuild{int(wParam), wParam ? 0 : 1, kRootFolder, {}};
            filingNotice(mode, &rebuild, kRootFolder);
        }
        return 1;
    case UM_TREERECOUNT:
        return m_tree->RefreshPhotoCounts(mode);
    case UM_TREEMIRRORMOVEUP:
    case UM_TREEMIRRORMOVEDOWN:
        // Here lParam is the mode of the moved folder and wParam its id. Date and search trees
        // take no mirrored moves.
        if (lParam == mode && (mode == kCategoryMode || mode == kPointMode || mode == kCustomMode))
            mirrorMove(qint32(wParam), message == UM_TREEMIRRORMOVEUP);
        return 1;
    case UM_TREEMIRRORRENAMECATEGORY:
    case UM_TREEMIRRORRENAMEPOINT:
    case UM_TREEMIRRORRENAMECUSTOM: {
        const int wanted = message == UM_TREEMIRRORRENAMECATEGORY ? kCategoryMode
                           : message == UM_TREEMIRRORRENAMEPOINT  ? kPointMode
                                                                  : kCustomMode;
        const auto* name = reinterpret_cast<const QString*>(lParam);
        if (mode != wanted || !name) return 0;
        // The earlier busy state is put back rather than cleared, so a caller that had already set
        // it stays protected until it finishes.
        const bool busy = m_tree->IsBusy();
        m_tree->SetBusy(true);
        const int rc = m_tree->PaneHandler()->SetFolderName(qint32(wParam), *name);
        m_tree->SetBusy(busy);
        m_tree->viewport()->update();
        return rc;
    }
    case UM_TREEMIRRORDELETE:
        if (lParam == mode && mode != kSearchMode) mirrorDelete(qint32(wParam));
        return 1;
    case UM_TREEMIRRORADDPOINT:
    case UM_TREEMIRRORREFILED:
        // The new folders are in the tables already: the tree takes them with their places.
        if (message == UM_TREEMIRRORADDPOINT ? mode == kPointMode : lParam == mode) {
            m_tree->RebuildKeepingView(mode);
            m_tree->viewport()->update();
        }
        return 1;
    case UM_TREEROOTTEXT:
        if (CTreeModeBase* h = m_tree->PaneHandler(); h && h->RootItem()) {
            h->RootItem()->setText(0, m_tree->ReadRootText());
            // The status bar names the selected folder: the root's new name when it is the one.
            if (m_document->GetActivePaneIndex() == m_paneIndex) h->ShowFolderStatus();
        }
        return 1;
    default:
        return 0;
    }
}

// Brings the tree up to date after photos were filed. A null notice counts as a request for counts
// only, so the tree is rebuilt just when a notice is given and its countsOnly is 0.
void CATreeView::filingNotice(int mode, const SortPaneNotice* notice, qint32 recountFolder)
{
    CTreeModeBase* h = m_tree->PaneHandler();
    if (!h) return;
    if (notice && !notice->countsOnly) m_tree->RebuildKeepingView(mode);
    else h->RefreshAllPhotoCounts();
    h->RefreshFolderPhotoCount(recountFolder, 1);
    // The rebuild counted with its new root current and then went back to the folder the user
    // had selected: the status bar names that one.
    if (m_document->GetActivePaneIndex() == m_paneIndex) h->ShowFolderStatus();
    m_tree->viewport()->update();
}

// MoveFolder works on the current item, so the folder is made current for the move and the user's
// own selection is put back afterwards. The busy flag hides both changes from onSelectionChanged.
void CATreeView::mirrorMove(qint32 folder, bool up)
{
    CTreeModeBase* h = m_tree->PaneHandler();
    TreeFolderItem r;
    if (!h || !h->Map().Lookup(folder, r) || !r.hItem) return;
    const qint32 remembered = h->SelectedFolderId();
    const bool busy = m_tree->IsBusy();
    m_tree->SetBusy(true);
    m_tree->setCurrentItem(r.hItem);
    h->MoveFolder(up, true);
    TreeFolderItem back;
    // The selection returns by folder id, looked up after the move, so nothing depends on an item
    // pointer taken before it.
    if (h->Map().Lookup(remembered, back) && back.hItem) m_tree->setCurrentItem(back.hItem);
    m_tree->SetBusy(busy);
    m_tree->UpdateToolbar();
    m_tree->viewport()->update();
}

void CATreeView::mirrorDelete(qint32 folder)
{
    CTreeModeBase* h = m_tree->PaneHandler();
    TreeFolderItem r;
    if (!h || !h->Map().Lookup(folder, r) || !r.hItem) return;
    // The selected folder goes when it is the folder or below it.
    bool wasSelected = false;
    // Walks from the current item up to the root, and must do so before the folder is removed. If
    // folder 7 is deleted while its child 12 is selected, the walk meets 7 on its second step.
    for (QTreeWidgetItem* i = m_tree->currentItem(); i && !wasSelected; i = i->parent()) wasSelected = i == r.hItem;
    const bool busy = m_tree->IsBusy();
    m_tree->SetBusy(true);
    h->RemoveFolder(folder);
    if (wasSelected) {
        m_tree->setCurrentItem(h->RootItem());
        // The busy flag keeps onSelectionChanged from saving the new selection, so it is saved
        // here.
        h->SaveSelection();
    }
    m_tree->SetBusy(busy);
    h->RefreshAllPhotoCounts();
    // Its photos went to 未仕分け.
    if (!wasSelected) h->RefreshFolderPhotoCount(kUnsortedFolder, 1);
    else ReloadPhotoList(1);
    m_tree->UpdateToolbar();
    m_tree->viewport()->update();
}

void CATreeView::RunCommand(int treeCommand)
{
    // Recorded even when no tree is built and the command itself is dropped.
    m_lastCommand = treeCommand;
    if (m_built) m_tree->OnTreeCommand(treeCommand);
}

QToolButton* CATreeView::ToolbarButton(int id) const
{
    // Ids outside the range give null; ID_TREEBAR_DOWN, one above the first, gives index 1.
    return id >= ID_TREEBAR_UP && id <= ID_TREEBAR_COLLAPSE ? m_buttons[id - ID_TREEBAR_UP] : nullptr;
}

void CATreeView::FillContextMenu(QMenu* menu) const { m_tree->PrepareContextMenu(menu); }

void CATreeView::showContextMenu(const QPoint& pos)
{
    if (!m_built) return;
    // A right click first selects the folder under it, so the menu and its command apply to that
    // folder. A click on empty space keeps the selection.
    if (QTreeWidgetItem* item = m_tree->itemAt(pos)) m_tree->setCurrentItem(item);
    QMenu menu(this);
    FillContextMenu(&menu);
    // The trash folder offers emptying it for good: the main window's command, with its question.
    QAction* emptyTrash = nullptr;
    CAppContext* app = GetAppContext();
    if (const CTreeModeBase* h = m_tree->PaneHandler(); app && h && m_tree->PaneMode() != kSearchMode && h->SelectedFolderId() == kTrashFolder) {
        menu.addSeparator();
        emptyTrash = menu.addAction(QStringLiteral("ゴミ箱を空にする"));
        emptyTrash->setEnabled(app->IsCommandEnabled(ID_EMPTY_TRASH));
    }
    // For a scrolling widget the position is relative to the viewport, so the viewport has to
    // convert it.
    QAction* chosen = menu.exec(m_tree->viewport()->mapToGlobal(pos));
    if (!chosen) return;
    // emptyTrash is set only when app exists, and chosen is not null here, so a match means app
    // can be used. Other entries carry their command number as data.
    if (chosen == emptyTrash) app->RunCommand(ID_EMPTY_TRASH);
    else RunCommand(chosen->data().toInt());
}

int CATreeView::GetCommandStates(int states[22]) const
{
    if (!m_built) {
        // The array must hold 22 entries; they are cleared so that a caller ignoring the return
        // value sees no command enabled.
        for (int i = 0; i < 22; ++i) states[i] = 0;
        return 0;
    }
    return m_tree->GetCommandState(states);
}

#include "moc_atreeview.cpp"
