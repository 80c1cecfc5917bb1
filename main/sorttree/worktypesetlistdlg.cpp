/*
 * Lists the definition files of two folders in one table and opens or deletes the selected one.
 * SetTreeKind chooses the file prefix and fills the list; the constructor leaves it empty. Each
 * row carries its file path and whether it is supplied, and the buttons, OpenSelected and
 * DeleteSelected go by these. RefreshList reads both folders anew, so item pointers taken before
 * it are no longer valid afterwards.
 */
#include "worktypesetlistdlg.h"

#include "messagebox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const int kPathRole = Qt::UserRole;
const int kSuppliedRole = Qt::UserRole + 1;
}

CWorkTypeSetListDlg::CWorkTypeSetListDlg(QWidget* parent, const QString& templateFolder, const QString& userFolder)
    : QDialog(parent), m_templateFolder(templateFolder), m_userFolder(userFolder)
{
    setWindowTitle(QStringLiteral("工種セット一覧"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("登録一覧(&L)"), this);
    layout->addWidget(caption);
    m_list = new QTreeWidget(this);
    // Makes the L shortcut of the caption move the focus to the list.
    caption->setBuddy(m_list);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("ファイル名"), QStringLiteral("更新日")});
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMinimumSize(440, 300);
    m_list->header()->resizeSection(0, 270);
    layout->addWidget(m_list, 1);
    auto* row = new QHBoxLayout;
    m_delete = new QPushButton(QStringLiteral("削除(&D)"), this);
    m_open = new QPushButton(QStringLiteral("開く(&O)"), this);
    auto* close = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    row->addWidget(m_delete);
    row->addStretch(1);
    row->addWidget(m_open);
    row->addWidget(close);
    layout->addLayout(row);
    m_open->setDefault(true);
    connect(m_delete, &QPushButton::clicked, this, &CWorkTypeSetListDlg::DeleteSelected);
    connect(m_open, &QPushButton::clicked, this, &CWorkTypeSetListDlg::OpenSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CWorkTypeSetListDlg::OpenSelected);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CWorkTypeSetListDlg::updateButtons);
}

// The kind has to be stored before the refresh, because prefix() picks the files by it.
void CWorkTypeSetListDlg::SetTreeKind(int kind)
{
    m_kind = kind;
    setWindowTitle(kind == 3 ? QStringLiteral("仕分けフォルダセット一覧") : QStringLiteral("工種セット一覧"));
    RefreshList();
}

// Adds to the list without clearing it, so RefreshList can call it once for each folder.
void CWorkTypeSetListDlg::fillFrom(const QString& folder, bool supplied)
{
    const QDir dir(folder);
    // Hidden files are listed too. The sorting by name holds within one folder; supplied files
    // come before the user's.
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString file = f.fileName();
        // "T_" must not take the custom definitions ("CT_" files do not start with it anyway).
        if (!file.startsWith(prefix(), Qt::CaseInsensitive) || f.suffix().compare(QStringLiteral("mdb"), Qt::CaseInsensitive) != 0) continue;
        // Only the last extension and the prefix are cut: "T_Road.v2.mdb" is shown as "Road.v2".
        const QString name = f.completeBaseName().mid(prefix().size());
        auto* item = new QTreeWidgetItem(m_list, {name, f.lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))});
        item->setData(0, kPathRole, f.absoluteFilePath());
        item->setData(0, kSuppliedRole, supplied);
        item->setIcon(0, style()->standardIcon(supplied ? QStyle::SP_FileDialogInfoView : QStyle::SP_FileIcon));
    }
}

void CWorkTypeSetListDlg::RefreshList()
{
    // Remembers the position, not the file, and does so before clear() deletes the items.
    const int selected = m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : 0;
    m_list->clear();
    fillFrom(m_templateFolder, true);
    fillFrom(m_userFolder, false);
    // After the last of five rows is deleted, position 4 is cut to 3, the new last row. Without a
    // current item the first row is taken.
    if (m_list->topLevelItemCount() > 0) m_list->setCurrentItem(m_list->topLevelItem(qMin(selected, m_list->topLevelItemCount() - 1)));
    updateButtons();
}

QString CWorkTypeSetListDlg::PathOf(int row) const
{
    // topLevelItem gives null for a row outside the list, which yields the empty path.
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    return item ? item->data(0, kPathRole).toString() : QString();
}

bool CWorkTypeSetListDlg::IsSupplied(int row) const
{
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    return item && item->data(0, kSuppliedRole).toBool();
}

// Called on each selection change and after each refresh, so the buttons also fit a list that has
// become empty.
void CWorkTypeSetListDlg::updateButtons()
{
    QTreeWidgetItem* item = m_list->currentItem();
    m_open->setEnabled(item != nullptr);
    m_delete->setEnabled(item && !item->data(0, kSuppliedRole).toBool());
}

void CWorkTypeSetListDlg::OpenSelected()
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (!item || !m_opener) return;
    // The opener gets the name as listed, without prefix and extension, and the full path.
    if (m_opener(item->text(0), item->data(0, kPathRole).toString()) == QDialog::Accepted) {
        done(1);
        return;
    }
    // The definition's dialog did not end with OK, so the list stays open and is read again.
    RefreshList();
}

void CWorkTypeSetListDlg::DeleteSelected()
{
    QTreeWidgetItem* item = m_list->currentItem();
    // Tested here as well as in the button state, because this method is public and can be called
    // without the button.
    if (!item || item->data(0, kSuppliedRole).toBool()) return;
    if (MessageBoxEx(QStringLiteral("仕分け定義ファイル '%1' を削除します。\nよろしいですか？").arg(item->text(0)), MB_ICONQUESTION | MB_YESNO,
                     QString(), this) != IDYES)
        return;
    const QString path = item->data(0, kPathRole).toString();
    // A file that is already gone counts as deleted and gives no message; the refresh then drops
    // its row.
    if (QFileInfo::exists(path) && !QFile::remove(path)) MessageBoxEx(QStringLiteral("削除に失敗しました"), MB_OK, QString(), this);
    RefreshList();
}

#include "moc_worktypesetlistdlg.cpp"
