#include "sortfolderadddlg.h"

#include "messagebox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CSortFolderAddDlg::CSortFolderAddDlg(QWidget* parent, ICustomFolderEditor* editor, const QMap<qint32, QString>& itemNames)
    : QDialog(parent), m_editor(editor), m_names(itemNames)
{
    m_links.fill(-1);
    setWindowTitle(QStringLiteral("仕分けフォルダの追加"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("名称:"), this), 0, 0);
    m_name = new QLineEdit(this);
    m_name->setMinimumWidth(240);
    grid->addWidget(m_name, 0, 1);
    m_linkLabel = new QLabel(QStringLiteral("追加するフォルダのXML連携項目名:"), this);
    grid->addWidget(m_linkLabel, 1, 0);
    m_link = new QComboBox(this);
    grid->addWidget(m_link, 1, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, 2, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSortFolderAddDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool CSortFolderAddDlg::Prepare()
{
    int level = -1;
    QString name;
    if (!m_editor || !m_editor->SelectedFolder(&level, &m_links, &name)) return false;
    m_newLevel = level + 1;
    if (m_newLevel > 8 || m_links[m_newLevel] >= 1) return false;
    m_linkLabel->setText(QStringLiteral("追加するフォルダのXML連携項目名(%1段目):").arg(level + 2));
    QList<qint32> free;
    CCustomLinkItems::CollectFreeLinkItems(m_links, &free);
    m_link->clear();
    for (qint32 item : free) m_link->addItem(m_names.value(item), item);
    m_link->setCurrentIndex(free.isEmpty() ? -1 : 0);
    return true;
}

int CSortFolderAddDlg::exec()
{
    if (!Prepare()) return QDialog::Rejected;
    return QDialog::exec();
}

void CSortFolderAddDlg::accept()
{
    QString bare = m_name->text();
    bare.remove(QLatin1Char(' ')).remove(QChar(0x3000));
    if (bare.isEmpty()) {
        MessageBoxEx(QStringLiteral("フォルダの名称が入力されていません。"), MB_OK, QString(), this);
        m_name->setText(bare);
        m_name->setFocus();
        return;
    }
    if (m_link->currentIndex() < 0) return;  // every item is linked above
    CustomLevelLinks links = m_links;
    links[m_newLevel] = m_link->currentData().toInt();
    if (m_editor->AddFolder(m_name->text(), links, false) != 1) return;
    if (m_editor->SetLevelLinks(links) != 1) return;
    m_links = links;
    QDialog::accept();
}

#include "moc_sortfolderadddlg.cpp"
