#include "atreeview.h"

#include "mtreectrl.h"
#include "sorttreedocument.h"
#include "treecommandids.h"
#include "treemodebase.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

#include <QComboBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

CATreeView::CATreeView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_mode = new QComboBox(this);
    m_mode->addItems({QStringLiteral("工種仕分け一覧"), QStringLiteral("撮影箇所一覧"), QStringLiteral("撮影日一覧"),
                      QStringLiteral("カスタム仕分け一覧"), QStringLiteral("検索結果一覧")});
    m_mode->setEnabled(false);
    m_tree = new CmTreeCtrl(this);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(1);
    bar->addWidget(m_mode, 1);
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
        const int id = buttons[i].first;
        connect(b, &QToolButton::clicked, this, [this, id] { RunCommand(id); });
        bar->addWidget(b);
        m_buttons[i] = b;
    }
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
    connect(m_mode, &QComboBox::activated, this, &CATreeView::onModeChosen);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CATreeView::onSelectionChanged);
}

void CATreeView::SetPaneIndex(int row)
{
    m_paneIndex = row;
    m_tree->SetPaneIndex(row);
}

void CATreeView::OnInitialUpdate()
{
    if (!m_document || m_document->GetAlbumFolder().isEmpty()) return;
    m_tree->OpenWork(m_document);
    const int mode = m_document->GetPaneTreeModeOf(m_paneIndex);
    {
        const QSignalBlocker block(m_mode);
        m_mode->setCurrentIndex(mode);
    }
    m_mode->setEnabled(true);
    m_tree->BuildTree(mode, 1);
    m_built = true;
    m_tree->UpdateToolbar();
}

void CATreeView::StoreModeState()
{
    if (!m_built) return;
    if (CTreeModeBase* h = m_tree->PaneHandler()) h->SaveSelection();
}

void CATreeView::ChangeTreeMode(int mode)
{
    if (!m_document || mode < 0 || mode >= kTreeModeCount) return;
    StoreModeState();
    m_document->SetPaneTreeModeOf(m_paneIndex, mode);
    {
        const QSignalBlocker block(m_mode);
        m_mode->setCurrentIndex(mode);
    }
    m_tree->BuildTree(mode, 1);
    m_built = true;
    m_tree->OnSelectFolder();
    m_tree->UpdateToolbar();
}

void CATreeView::onModeChosen(int index) { ChangeTreeMode(index); }

void CATreeView::onSelectionChanged()
{
    if (!m_built || m_tree->IsBusy()) return;
    if (CTreeModeBase* h = m_tree->PaneHandler()) {
        h->SaveSelection();
        h->OnSelectFolder();
    }
    m_tree->UpdateToolbar();
}

void CATreeView::RunCommand(int treeCommand)
{
    m_lastCommand = treeCommand;
    if (m_built) m_tree->OnTreeCommand(treeCommand);
}

QToolButton* CATreeView::ToolbarButton(int id) const
{
    return id >= ID_TREEBAR_UP && id <= ID_TREEBAR_COLLAPSE ? m_buttons[id - ID_TREEBAR_UP] : nullptr;
}

void CATreeView::FillContextMenu(QMenu* menu) const { m_tree->PrepareContextMenu(menu); }

void CATreeView::showContextMenu(const QPoint& pos)
{
    if (!m_built) return;
    if (QTreeWidgetItem* item = m_tree->itemAt(pos)) m_tree->setCurrentItem(item);
    QMenu menu(this);
    FillContextMenu(&menu);
    if (QAction* chosen = menu.exec(m_tree->viewport()->mapToGlobal(pos)))
        RunCommand(chosen->data().toInt());
}

int CATreeView::GetCommandStates(int states[22]) const
{
    if (!m_built) {
        for (int i = 0; i < 22; ++i) states[i] = 0;
        return 0;
    }
    return m_tree->GetCommandState(states);
}
