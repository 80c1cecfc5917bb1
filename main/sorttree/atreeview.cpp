#include "atreeview.h"

#include "mtreectrl.h"
#include "sorttreedocument.h"
#include "treemodebase.h"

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
    layout->addWidget(m_mode);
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
}

void CATreeView::onModeChosen(int index) { ChangeTreeMode(index); }

void CATreeView::onSelectionChanged()
{
    if (!m_built || m_tree->IsBusy()) return;
    if (CTreeModeBase* h = m_tree->PaneHandler()) {
        h->SaveSelection();
        h->OnSelectFolder();
    }
}

int CATreeView::GetCommandStates(int states[22]) const
{
    for (int i = 0; i < 22; ++i) states[i] = 0;
    return 0;
}
