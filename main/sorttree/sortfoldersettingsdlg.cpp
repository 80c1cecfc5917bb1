#include "sortfoldersettingsdlg.h"

#include "messagebox.h"
#include "programfolder.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

CSortFolderSettingsDlg::CSortFolderSettingsDlg(QWidget* parent, ICustomFolderEditor* editor, const QMap<qint32, QString>& itemNames)
    : QDialog(parent), m_editor(editor), m_names(itemNames)
{
    m_links.fill(-1);
    m_initial.fill(-1);
    setWindowTitle(QStringLiteral("仕分けフォルダの設定"));
    auto* layout = new QVBoxLayout(this);
    auto* explainBox = new QGroupBox(QStringLiteral("説明"), this);
    auto* explainLayout = new QVBoxLayout(explainBox);
    m_picture = new QLabel(explainBox);
    m_picture->setAlignment(Qt::AlignCenter);
    explainLayout->addWidget(m_picture);
    layout->addWidget(explainBox);
    auto* nameBox = new QGroupBox(QStringLiteral("仕分けフォルダ名称設定"), this);
    auto* nameGrid = new QGridLayout(nameBox);
    nameGrid->addWidget(new QLabel(QStringLiteral("名称:"), nameBox), 0, 0);
    m_name = new QLineEdit(nameBox);
    nameGrid->addWidget(m_name, 0, 1);
    nameGrid->addWidget(new QLabel(QStringLiteral("属性:"), nameBox), 1, 0);
    m_attribute = new QLabel(nameBox);
    nameGrid->addWidget(m_attribute, 1, 1);
    layout->addWidget(nameBox);

    auto* linkBox = new QGroupBox(QStringLiteral("XML連携設定"), this);
    auto* linkGrid = new QGridLayout(linkBox);
    linkGrid->addWidget(new QLabel(QStringLiteral("XML連携項目:"), linkBox), 0, 1);
    linkGrid->addWidget(new QLabel(QStringLiteral("未設定項目:"), linkBox), 0, 3);
    auto* arrows = new QVBoxLayout;
    m_up = new QPushButton(QStringLiteral("∧"), linkBox);
    m_down = new QPushButton(QStringLiteral("∨"), linkBox);
    arrows->addStretch(1);
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    arrows->addStretch(1);
    linkGrid->addLayout(arrows, 1, 0);
    m_grid = new QTableWidget(9, 1, linkBox);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setMinimumSize(220, 300);
    linkGrid->addWidget(m_grid, 1, 1);
    auto* moves = new QVBoxLayout;
    m_add = new QPushButton(QStringLiteral("< 追加"), linkBox);
    m_remove = new QPushButton(QStringLiteral("削除 >"), linkBox);
    moves->addStretch(1);
    moves->addWidget(m_add);
    moves->addWidget(m_remove);
    moves->addStretch(1);
    linkGrid->addLayout(moves, 1, 2);
    m_free = new QListWidget(linkBox);
    m_free->setMinimumWidth(180);
    linkGrid->addWidget(m_free, 1, 3);
    layout->addWidget(linkBox, 1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSortFolderSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_up, &QPushButton::clicked, this, &CSortFolderSettingsDlg::MoveLinkUp);
    connect(m_down, &QPushButton::clicked, this, &CSortFolderSettingsDlg::MoveLinkDown);
    connect(m_add, &QPushButton::clicked, this, &CSortFolderSettingsDlg::AddLink);
    connect(m_remove, &QPushButton::clicked, this, &CSortFolderSettingsDlg::RemoveLink);
    connect(m_free, &QListWidget::currentRowChanged, this, &CSortFolderSettingsDlg::updateButtons);
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int oldRow, int) {
        // The locked rows cannot be entered: go back to where the cursor was.
        if (row >= 0 && row <= m_locked + 0 && m_locked >= 0 && row != oldRow && oldRow > m_locked) {
            QSignalBlocker block(m_grid);
            m_grid->setCurrentCell(oldRow, 0);
        }
        updateButtons();
    });
}

QPushButton* CSortFolderSettingsDlg::Button(const QString& text) const
{
    for (auto* b : findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

void CSortFolderSettingsDlg::SetCommand(int command)
{
    if (command == ID_RENAME || command == ID_LINKS) m_settings = true;
    else if (command == ID_ADD) m_settings = false;
}

int CSortFolderSettingsDlg::activeLevel() const { return m_grid->currentRow(); }

void CSortFolderSettingsDlg::showRows()
{
    for (int r = 0; r < 9; ++r) {
        auto* item = new QTableWidgetItem(r <= m_last ? m_names.value(m_links[r]) : QString());
        if (r == m_locked) item->setForeground(QColor(0, 0, 255));
        if (r <= m_locked) {
            item->setBackground(QColor(192, 192, 192));
            item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
        }
        m_grid->setItem(r, 0, item);
    }
}

bool CSortFolderSettingsDlg::Prepare()
{
    int level = -1;
    QString name;
    if (!m_editor || !m_editor->SelectedFolder(&level, &m_initial, &name)) return false;
    setWindowTitle(m_settings ? QStringLiteral("仕分けフォルダの設定") : QStringLiteral("仕分けフォルダの追加"));
    m_links = m_initial;
    m_locked = m_settings ? level : level + 1;
    m_initialName = m_settings ? name : QString();
    m_last = CCustomLinkItems::CollectFreeLinkItems(m_initial, &m_freeItems) - 1;
    m_name->setText(m_initialName);
    m_name->setEnabled(!(m_settings && level < 0));
    m_free->clear();
    for (qint32 item : m_freeItems) m_free->addItem(m_names.value(item));
    showRows();
    m_grid->setCurrentCell(m_locked >= 0 ? m_locked : 0, 0);
    m_attribute->setText(m_locked < 0 ? QStringLiteral("ルート") : m_names.value(m_initial[qMin(m_locked, 8)]));
    // The explanation of the mode, shipped in the program folder; without it the place stays empty.
    const QString picture = QDir(ProgramFolder()).filePath(m_settings ? QStringLiteral("custom_explain2.png") : QStringLiteral("custom_explain1.png"));
    m_picture->setPixmap(QFileInfo(picture).isFile() ? QPixmap(picture) : QPixmap());
    updateButtons();
    return true;
}

int CSortFolderSettingsDlg::exec()
{
    if (!Prepare()) return QDialog::Rejected;
    return QDialog::exec();
}

bool CSortFolderSettingsDlg::SelectLevel(int level)
{
    if (level <= m_locked || level < 0 || level > 8) return false;
    m_grid->setCurrentCell(level, 0);
    return true;
}

void CSortFolderSettingsDlg::updateButtons()
{
    const int a = activeLevel();
    m_up->setEnabled(m_locked + 1 < a && a <= m_last);
    m_down->setEnabled(m_locked < a && a < m_last);
    m_add->setEnabled(m_free->currentRow() >= 0 && m_last < 8);
    m_remove->setEnabled(m_locked < a && a <= m_last);
}

void CSortFolderSettingsDlg::MoveLinkUp()
{
    const int a = activeLevel();
    if (!(m_locked + 1 < a && a <= m_last)) return;
    std::swap(m_links[a], m_links[a - 1]);
    showRows();
    m_grid->setCurrentCell(a - 1, 0);
    updateButtons();
}

void CSortFolderSettingsDlg::MoveLinkDown()
{
    const int a = activeLevel();
    if (!(m_locked < a && a < m_last)) return;
    std::swap(m_links[a], m_links[a + 1]);
    showRows();
    m_grid->setCurrentCell(a + 1, 0);
    updateButtons();
}

void CSortFolderSettingsDlg::AddLink()
{
    const int i = m_free->currentRow();
    if (i < 0 || m_last >= 8) return;
    const int row = activeLevel();
    m_links[++m_last] = m_freeItems.takeAt(i);
    delete m_free->takeItem(i);
    if (m_free->count() > 0) m_free->setCurrentRow(qMin(i, m_free->count() - 1));
    showRows();
    m_grid->setCurrentCell(row, 0);
    updateButtons();
}

void CSortFolderSettingsDlg::RemoveLink()
{
    const int a = activeLevel();
    if (!(m_locked < a && a <= m_last)) return;
    const qint32 item = m_links[a];
    for (int k = a; k < 8; ++k) m_links[k] = m_links[k + 1];
    m_links[8] = -1;
    if (m_last < 8) m_links[m_last] = -1;
    --m_last;
    m_freeItems.append(item);
    m_free->addItem(m_names.value(item));
    showRows();
    m_grid->setCurrentCell(qMin(a, qMax(m_last, m_locked + 1)), 0);
    updateButtons();
}

void CSortFolderSettingsDlg::accept()
{
    QString bare = m_name->text();
    bare.remove(QLatin1Char(' ')).remove(QChar(0x3000));
    const bool rootSettings = m_settings && m_locked < 0;
    if (bare.isEmpty() && !rootSettings) {
        MessageBoxEx(QStringLiteral("フォルダの名称が入力されていません。"), MB_OK, QString(), this);
        m_name->setText(bare);
        m_name->setFocus();
        return;
    }
    const QString name = m_name->text();
    const bool nameChanged = name != m_initialName && !rootSettings;
    const bool linksChanged = m_links != m_initial;
    if (!m_settings) {
        if (nameChanged && m_editor->AddFolder(name, m_links, true) != 1) return;
        QDialog::accept();
        return;
    }
    if (linksChanged &&
        MessageBoxEx(QStringLiteral("XML連携項目が変更されている為、\n選択したフォルダより下の段が再構築されます。\n\nよろしいですか？"),
                     MB_ICONQUESTION | MB_YESNO, QString(), this) != IDYES)
        return;
    if (nameChanged && m_editor->RenameFolder(name) != 1) return;
    if (linksChanged) {
        m_editor->ClearCopiedFolder();
        if (m_editor->SetLevelLinks(m_links) != 1) return;
    }
    QDialog::accept();
}

#include "moc_sortfoldersettingsdlg.cpp"
