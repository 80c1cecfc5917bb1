#include "searchconditiondlg.h"

#include "messagebox.h"
#include "waitcursor.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CSearchConditionDlg::CSearchConditionDlg(QWidget* parent, CPhotoSearchStore* store, const QString& albumFolder,
                                         const QString& standardFolder, const QString& standardName)
    : QDialog(parent), m_store(store)
{
    if (!m_store) {
        m_ownStore = std::make_unique<CPhotoSearchStore>(albumFolder, standardFolder, standardName);
        m_store = m_ownStore.get();
    }
    setWindowTitle(QStringLiteral("検索条件"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("検索条件"), this), 0, 0);
    m_text = new QLineEdit(this);
    m_text->setMaxLength(128);
    m_text->setMinimumWidth(320);
    grid->addWidget(m_text, 0, 1);
    m_case = new QCheckBox(QStringLiteral("大文字／小文字の区別"), this);
    m_width = new QCheckBox(QStringLiteral("全角文字・半角文字の区別"), this);
    grid->addWidget(m_case, 1, 1);
    grid->addWidget(m_width, 2, 1);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    grid->addWidget(buttons, 3, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSearchConditionDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_text, &QLineEdit::textChanged, this, &CSearchConditionDlg::updateOk);
    updateOk();
}

CSearchConditionDlg::~CSearchConditionDlg() = default;

void CSearchConditionDlg::updateOk() { m_ok->setEnabled(!m_text->text().trimmed().isEmpty()); }

QString CSearchConditionDlg::GetSearchText() const { return m_text->text(); }

void CSearchConditionDlg::LoadSearch(qint32 no)
{
    m_searchNo = no < 0 ? 0 : no;
    const StoredSearch s = m_store->LoadSearch(m_searchNo);
    m_text->setText(s.FindSrcData);
    m_case->setChecked(s.FindOption & CPhotoSearchStore::OptionCase);
    m_width->setChecked(s.FindOption & CPhotoSearchStore::OptionWidth);
    updateOk();
}

int CSearchConditionDlg::exec()
{
    if (m_store->CountSearches() >= CPhotoSearchStore::kMaxSearches) {
        return MessageBoxEx(QStringLiteral("検索履歴は %1 件まで保存可能です。検索履歴の保存できる上限に達しています。\n\n"
                                           "検索履歴を削除してからもう一度「検索条件設定」を行ってください。")
                                .arg(int(CPhotoSearchStore::kMaxSearches)),
                            MB_ICONWARNING | MB_OK, QString(), parentWidget());
    }
    return QDialog::exec();
}

void CSearchConditionDlg::accept()
{
    const QString text = m_text->text().trimmed();
    if (text.isEmpty()) return;
    m_text->setText(text);
    StoredSearch record;
    record.FindSrcData = text;
    record.FindOption = (m_case->isChecked() ? CPhotoSearchStore::OptionCase : 0) |
                        (m_width->isChecked() ? CPhotoSearchStore::OptionWidth : 0);
    if (!m_store->FindOrStoreSearch(&record, true, true)) {
        MessageBoxEx(QStringLiteral("検索条件を保存できませんでした。"), MB_ICONERROR | MB_OK, QString(), this);
        return;
    }
    m_searchNo = record.No;
    if (m_searchNo != 0) {
        CWaitCursor wait;
        m_store->RunSearch(m_searchNo);
    }
    QDialog::accept();
}

#include "moc_searchconditiondlg.cpp"
