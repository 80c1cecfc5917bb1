/*
 * Lets the user pick one guideline from a list of candidates. The caller adds candidates first,
 * runs DoModal, which fills the list and waits, and after IDOK fetches the choice with
 * GetSelectedCandidate. Candidates are kept under numbers from 1 and the chosen row is kept from
 * 0, so the two differ by one.
 */
#include "guidelineselectdlg.h"

#include "messagebox.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CGuidelineSelectDlg::CGuidelineSelectDlg(QWidget* parent) : QDialog(parent), m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("要領・規準選択"));
    m_list->setObjectName(QStringLiteral("list1001"));
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnSelect(); });
    auto* ok = new QPushButton(QStringLiteral("選択"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CGuidelineSelectDlg::OnSelect);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    connect(cancel, &QPushButton::clicked, this, &CGuidelineSelectDlg::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* all = new QVBoxLayout(this);
    all->addWidget(m_list, 1);
    all->addLayout(buttons);
    resize(420, 260);
}

void CGuidelineSelectDlg::AddCandidate(const GuidelineCandidate& candidate)
{
    // Numbers follow the order of adding without gaps, which InitDialog relies on.
    m_candidates.insert(int(m_candidates.size()) + 1, candidate);
}

int CGuidelineSelectDlg::GetSelectedCandidate(GuidelineCandidate* out) const
{
    // A negative m_selected means nothing was chosen. Row 0 belongs to candidate number 1.
    if (!out || m_selected < 0) return 0;
    const auto it = m_candidates.constFind(m_selected + 1);
    if (it == m_candidates.cend()) return 0;
    *out = *it;
    return 1;
}

void CGuidelineSelectDlg::InitDialog()
{
    // Emptied first so that running the dialog again does not list the candidates twice. The loop
    // ends at the first number not found.
    m_list->clear();
    for (int number = 1;; ++number) {
        const auto it = m_candidates.constFind(number);
        if (it == m_candidates.cend()) break;
        m_list->insertItem(number - 1, it->publisherName + QLatin1Char(' ') + it->standardName + QLatin1Char(' ') +
                                           it->issueYear);
    }
    // The first candidate stands chosen, so that 選択 and Enter take it at once.
    if (m_list->count() > 0) m_list->setCurrentRow(0);
}

int CGuidelineSelectDlg::DoModal()
{
    InitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CGuidelineSelectDlg::OnSelect()
{
    const int row = m_list->currentRow();
    // A row can be current without being selected, so both are tested. If nothing is selected, the
    // dialog stays open after the message.
    if (row < 0 || !m_list->currentItem() || !m_list->currentItem()->isSelected()) {
        MessageBoxEx(QStringLiteral("要領・規準を選択してください。"), MB_OK | MB_ICONINFORMATION, {}, this);
        m_list->setFocus();
        return;
    }
    m_selected = row;
    accept();
}

void CGuidelineSelectDlg::reject() { QDialog::reject(); }

#include "moc_guidelineselectdlg.cpp"
