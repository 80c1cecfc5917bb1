/*
 * Runs the page callbacks of a tabbed dialog. A tab change goes through the currentChanged
 * handler, which asks the page being left and initialises the one entered; OK and cancel then walk
 * the initialised pages. m_current is the page last entered, -1 until the first one is
 * initialised, and m_switching silences the handler while a page is added or a refused change is
 * undone.
 */
#include "propertysheet.h"

#include "fontsubstitution.h"
#include "propertypage.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent) : QDialog(parent), m_tabs(new QTabWidget(this))
{
    setWindowTitle(caption);
    setFont(DialogFont());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPropertySheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPropertySheet::reject);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_switching) return;
        // The tab widget has already switched when this signal arrives, so a refusal must switch
        // back; the guard stops that from asking the pages again.
        if (m_current >= 0 && m_current != index && !GetPage(m_current)->OnKillActive()) {
            m_switching = true;
            m_tabs->setCurrentIndex(m_current);
            m_switching = false;
            return;
        }
        m_current = index;
        if (CPropertyPage* page = GetPage(index)) initialise(page);
    });
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    // The first tab added becomes current and emits currentChanged; the guard holds its
    // initialisation back until the sheet is shown.
    m_switching = true;
    m_tabs->addTab(page, page->caption());
    m_switching = false;
}

int CPropertySheet::GetPageCount() const { return m_tabs->count(); }
CPropertyPage* CPropertySheet::GetPage(int index) const { return qobject_cast<CPropertyPage*>(m_tabs->widget(index)); }
CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_tabs->currentIndex()); }
int CPropertySheet::GetActiveIndex() const { return m_tabs->currentIndex(); }

void CPropertySheet::initialise(CPropertyPage* page)
{
    if (page->m_initialised) return;
    // Set before the call, so a nested activation from OnInitDialog() cannot run it twice.
    page->m_initialised = true;
    page->OnInitDialog();
}

bool CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount()) return false;
    // Selecting the current tab emits no signal, so the page is initialised here directly, as
    // happens on the first show.
    if (index == m_tabs->currentIndex()) {
        initialise(GetPage(index));
        m_current = index;
        return true;
    }
    m_tabs->setCurrentIndex(index);
    // A refused change was already undone inside setCurrentIndex(), so the index tells the
    // outcome.
    return m_tabs->currentIndex() == index;
}

void CPropertySheet::showEvent(QShowEvent* event)
{
    if (m_current < 0 && GetPageCount() > 0) SetActivePage(m_tabs->currentIndex() < 0 ? 0 : m_tabs->currentIndex());
    QDialog::showEvent(event);
}

void CPropertySheet::accept()
{
    if (m_current < 0 && GetPageCount() > 0) SetActivePage(0);
    // Only the active page is asked; the others passed this check when they were left.
    if (CPropertyPage* active = GetActivePage(); active && !active->OnKillActive()) return;
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        if (!page->isInitialised()) continue;
        // Pages before i have applied by now and will apply again on the next OK, so OnApply()
        // must bear repeated calls.
        if (!page->OnApply()) {
            SetActivePage(i);
            return;
        }
    }
    QDialog::accept();
}

void CPropertySheet::reject()
{
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        if (page->isInitialised() && !page->OnQueryCancel()) {
            SetActivePage(i);
            return;
        }
    }
    // A second pass, so no page is told of the cancel until all have agreed to it.
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i)->isInitialised()) GetPage(i)->OnCancel();
    QDialog::reject();
}

#include "moc_propertysheet.cpp"
