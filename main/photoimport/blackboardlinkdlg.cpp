/*
 * Shows a list of category names and hands back the index of the chosen one. The names are set
 * first, then DoModal runs the window or, when one is set, the script. The names enter the list
 * once, from whichever of DoModal and showEvent comes first, and the index is stored only on OK.
 */
#include "blackboardlinkdlg.h"

#include "messagebox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CBlackboardLinkDlg::CBlackboardLinkDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("zoz連携"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("zozPad / zoz工事黒板と連携を行います。")));
    top->addWidget(new QLabel(QStringLiteral("連携する対象の大分類を選択してください。")));
    m_list = new QListWidget;
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSortingEnabled(false);
    top->addWidget(m_list);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBlackboardLinkDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBlackboardLinkDlg::reject);
    top->addWidget(buttons);
}

void CBlackboardLinkDlg::fill()
{
    // DoModal fills before exec(), and the show event then arrives here again; without this guard
    // every name would be listed twice. SetCategoryNames therefore has to be called before the
    // first fill.
    if (m_filled) return;
    m_filled = true;
    m_selectedIndex = -1;
    m_list->addItems(m_categoryNames);
    if (m_list->count() > 0) m_list->setCurrentRow(0);
}

void CBlackboardLinkDlg::showEvent(QShowEvent* event)
{
    // Covers a window that is shown without DoModal.
    fill();
    QDialog::showEvent(event);
}

std::function<int(const QStringList&, int*)>& CBlackboardLinkDlg::Script()
{
    static std::function<int(const QStringList&, int*)> script;
    return script;
}

int CBlackboardLinkDlg::DoModal()
{
    fill();
    if (Script()) {
        int index = m_categoryNames.isEmpty() ? -1 : 0;
        if (Script()(m_categoryNames, &index) != IDOK) return IDCANCEL;
        // An index outside the list becomes -1 but the result stays IDOK: with three names, 2
        // stands and 3 turns into -1.
        m_selectedIndex = index >= 0 && index < m_categoryNames.size() ? index : -1;
        return IDOK;
    }
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CBlackboardLinkDlg::accept()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    m_selectedIndex = selected.isEmpty() ? -1 : m_list->row(selected.first());
    QDialog::accept();
}

#include "moc_blackboardlinkdlg.cpp"
