#include "photomoveconfirmdlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

CPhotoMoveConfirmDlg::CPhotoMoveConfirmDlg(QWidget* parent, const QMap<qint32, QString>& itemNames) : QDialog(parent), m_names(itemNames)
{
    m_links.fill(-1);
    setWindowTitle(QStringLiteral("写真移動の確認"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    for (const char* t : {"移動先フォルダの下段にはXML連携設定がされています。",
                          "このフォルダに写真を格納した場合、下段に連携されているXML管理項目が消去されます。", "写真の移動を行いますか？"}) {
        auto* l = new QLabel(QString::fromUtf8(t), this);
        l->setWordWrap(true);
        left->addWidget(l);
    }
    m_store = new QRadioButton(QStringLiteral("下段に連携されているXML管理項目を消去し 移動先フォルダに写真を格納する"), this);
    m_distribute = new QRadioButton(QStringLiteral("XML管理項目を残し 移動先フォルダの下段フォルダに写真を自動的に振り分ける"), this);
    m_remember = new QCheckBox(QStringLiteral("次回以降この応答を使用する"), this);
    left->addWidget(m_store);
    left->addWidget(m_distribute);
    left->addWidget(m_remember);
    left->addStretch(1);
    row->addLayout(left, 1);
    m_grid = new QTableWidget(0, 1, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("XML連携項目")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFixedWidth(170);
    row->addWidget(m_grid);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    auto* yes = buttons->addButton(QStringLiteral("はい"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("いいえ"), QDialogButtonBox::RejectRole);
    yes->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPhotoMoveConfirmDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_store->setChecked(true);
    resize(780, 250);
}

void CPhotoMoveConfirmDlg::SetDropFolder(int level, const CustomLevelLinks& links)
{
    m_level = level;
    m_links = links;
}

void CPhotoMoveConfirmDlg::Prepare()
{
    m_grid->setRowCount(0);
    for (int i = 0; m_level + i + 1 < 9 && m_links[m_level + i + 1] >= 0; ++i) {
        m_grid->insertRow(i);
        m_grid->setItem(i, 0, new QTableWidgetItem(m_names.value(m_links[m_level + i + 1])));
    }
    m_store->setChecked(true);
}

QStringList CPhotoMoveConfirmDlg::ListedLevels() const
{
    QStringList out;
    for (int r = 0; r < m_grid->rowCount(); ++r) out << m_grid->item(r, 0)->text();
    return out;
}

int CPhotoMoveConfirmDlg::exec()
{
    Prepare();
    return QDialog::exec();
}

void CPhotoMoveConfirmDlg::accept()
{
    m_answer = m_store->isChecked() ? 0 : 1;
    if (m_remember->isChecked() && m_save) m_save(m_answer);
    QDialog::accept();
}

#include "moc_photomoveconfirmdlg.cpp"
