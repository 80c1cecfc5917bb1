/*
 * Loads a stored set of work types into a check tree and adds the ticked ones to the work's
 * classification tree. Load reads the rows into a list, checks their structure while building the
 * items, then ticks what the work already has. On OK, accept walks the tree from the root with
 * addBranch, which finds or creates each ticked folder and hands its number down to the children.
 * Lookup and adding must use the same level, parent and shortened name, or the ticks shown would
 * not match what OK reuses.
 */
#include "worktypeselectdlg.h"

#include "checktreectrl.h"
#include "cp932.h"
#include "daosavepoint.h"
#include "database.h"
#include "messagebox.h"
#include "progressdlg.h"
#include "treecategorytable.h"
#include "waitcursor.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The folder number from the set file, not the number the folder has or gets in the work's tree.
const int kFolderRole = Qt::UserRole;
const int kLevelRole = Qt::UserRole + 1;
}

CWorkTypeSelectDlg::CWorkTypeSelectDlg(QWidget* parent, db::Database* tree) : QDialog(parent), m_db(tree)
{
    setWindowTitle(QStringLiteral("工種の選択"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("項目を選択して下さい。"), this));
    m_tree = new CheckTreeCtrl(this);
    // Every rule: a tick spreads down and up, an untick down only.
    m_tree->Init(CheckTreeCtrl::SpreadDown | CheckTreeCtrl::AnyChildChecks | CheckTreeCtrl::UncheckKeepsAncestors);
    m_tree->setMinimumSize(360, 360);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_tree, 1);
    m_tip = new QLabel(QStringLiteral("0 項目選択"), this);
    layout->addWidget(m_tip);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CWorkTypeSelectDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tree, &CheckTreeCtrl::checksChanged, this, &CWorkTypeSelectDlg::onChecksChanged);
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QTreeWidgetItem* item = m_tree->itemAt(pos);
        // A click on the empty area below the items has no branch to work on.
        if (!item) return;
        m_tree->setCurrentItem(item);
        QMenu menu(this);
        QAction* tick = menu.addAction(QStringLiteral("配下にチェックを付ける"));
        QAction* untick = menu.addAction(QStringLiteral("配下のチェックを外す"));
        // A folder without children has nothing below it to tick, so both entries are greyed.
        tick->setEnabled(item->childCount() > 0);
        untick->setEnabled(item->childCount() > 0);
        QAction* chosen = menu.exec(m_tree->viewport()->mapToGlobal(pos));
        if (chosen == tick) m_tree->CheckBranch(item);
        else if (chosen == untick) m_tree->UncheckBranch(item);
    });
}

// Only stores the values. They have to be set before Load or the first exec; after a successful
// load exec does not read the set again.
void CWorkTypeSelectDlg::SetWorkTypeSet(const QString& name, const QString& path)
{
    m_name = name;
    m_path = path;
}

void CWorkTypeSelectDlg::onChecksChanged()
{
    // Unticking leaves the folders above ticked, so the root could stay ticked over nothing.
    // Looking at its direct children is enough: a tick deeper down also ticks the folders above
    // it, and an untick clears everything below.
    if (QTreeWidgetItem* root = m_tree->topLevelItem(0)) {
        bool any = false;
        for (int i = 0; i < root->childCount() && !any; ++i) any = m_tree->GetCheck(root->child(i)) == 1;
        if (!any) {
            m_tree->SetUnchecked(root);
            m_tree->RefreshShownChecks();
        }
    }
    updateTip();
}

// workFolder is a number in the work's tree and level is that of item's children. The first call
// uses 0 and 0 for the root; for a child found as folder 12, the next call looks under 12 at level
// 1.
bool CWorkTypeSelectDlg::tickFoldersInUse(QTreeWidgetItem* item, qint32 workFolder, int level)
{
    bool any = false;
    CTreeCategoryTable table;
    table.AttachDatabase(m_db);
    const QString file = QString::fromLatin1(CTreeCategoryTable::kFileName);
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        qint32 folder = 0;
        // The same place and name as OK reuses; a folder not there has nothing in use below.
        if (table.FindNode(file, level, workFolder, cp932::cutToBytes(child->text(0), 254), &folder) != DAO_OK) continue;
        m_tree->SetChecked(child);
        any = true;
        tickFoldersInUse(child, folder, level + 1);
    }
    return any;
}

int CWorkTypeSelectDlg::TickedCount() const
{
    int n = 0;
    // The root is the item without a parent, which is how it is left out of the count.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->parent() && m_tree->GetCheck(*it) == 1) ++n;
    return n;
}

void CWorkTypeSelectDlg::updateTip() { m_tip->setText(QStringLiteral("%1 項目選択").arg(TickedCount())); }

// Reads all rows before it builds items, so an unreadable file is refused before the progress
// window opens. m_loaded is set only at the end, so after a failed first load exec tries again.
bool CWorkTypeSelectDlg::Load()
{
    m_tree->clear();
    QList<CategoryNodeRecord> nodes;
    bool readable = QFileInfo(m_path).isFile();
    if (readable) {
        CTreeCategoryTable set;
        readable = set.OpenDatabase(m_path, false, true) == DAO_OK && set.TableExists(QString::fromLatin1(CTreeCategoryTable::kTable)) &&
                   set.OpenAll(QString(), dbOpenSnapshot, dbReadOnly) == DAO_OK;
        if (readable) {
            int rc = set.GetRecordCount() > 0 ? set.MoveFirst() : DAO_EOF;
            for (; rc == DAO_OK; rc = set.MoveNext()) {
                CategoryNodeRecord n;
                if ((rc = set.ReadNode(&n)) != DAO_OK) break;
                nodes.append(n);
            }
            // Only reaching the end of the rows counts as read; a set without rows passes too and
            // later leaves OK disabled.
            readable = rc == DAO_EOF;
        }
        set.CloseRecordset(1);
    }
    if (!readable) {
        // exec loads before the dialog is shown, so the message is given the parent window.
        MessageBoxEx(QStringLiteral("データ入力に失敗しました"), MB_OK, QString(), parentWidget());
        return false;
    }
    CProgressDlg progress(QStringLiteral("しばらくお待ちください・・"));
    progress.SetCancelMode(0);
    progress.Create(this);
    // One step per hundred rows, begun hundreds included: 250 rows give a range of 3, with steps
    // at rows 0, 100 and 200.
    progress.SetRange(0, int(nodes.size() / 100 + 1));
    progress.SetStep(1);
    progress.SetMessage(QStringLiteral("データ読み込み中…"));
    QTreeWidgetItem* root = m_tree->InsertCheckItem(m_name);
    root->setData(0, kLevelRole, -1);
    QHash<qint32, QTreeWidgetItem*> items;
    bool sound = true, cancelled = false;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        // The question comes only after the cancel button was pressed; any answer but Yes goes on
        // with the same row.
        if (progress.CheckCancelButton() &&
            MessageBoxEx(QStringLiteral("処理を中止します\nよろしいですか？"), MB_ICONQUESTION | MB_YESNO, QString(), &progress) == IDYES) {
            cancelled = true;
            break;
        }
        if (i % 100 == 0) progress.StepIt();
        const CategoryNodeRecord& n = nodes[i];
        // A level 0 row hangs under the root whatever its parent number says. A deeper row needs
        // its parent earlier in the list, as value() gives null for a number not yet seen.
        QTreeWidgetItem* parent = n.LevelCode == 0 ? root : items.value(n.ParentFolderNo);
        // A level 2 row whose parent is at level 0 is refused, because 0 is not 2 - 1. A repeated
        // folder number is refused as well, since it would take the first folder's place in the
        // map and draw its children away.
        if (n.LevelCode < 0 || n.LevelCode > 4 || !parent || (n.LevelCode > 0 && parent->data(0, kLevelRole).toInt() != n.LevelCode - 1) ||
            items.contains(n.FolderNo)) {
            sound = false;
            break;
        }
        QTreeWidgetItem* item = m_tree->InsertCheckItem(n.Name, parent);
        item->setData(0, kFolderRole, n.FolderNo);
        item->setData(0, kLevelRole, n.LevelCode);
        items.insert(n.FolderNo, item);
    }
    progress.DestroyProgress();
    if (cancelled) {
        // Takes away the items built so far, so that no partial set is left in the tree.
        m_tree->clear();
        return false;
    }
    if (!sound) {
        m_tree->clear();
        MessageBoxEx(QStringLiteral("データ入力に失敗しました"), MB_OK, QString(), parentWidget());
        return false;
    }
    root->setExpanded(true);
    // With the root and its children open, levels 0 and 1 are visible at the start.
    for (int i = 0; i < root->childCount(); ++i) root->child(i)->setExpanded(true);
    m_ok->setEnabled(root->childCount() > 0);
    // The work types the work already has stand ticked: the dialog shows what is in use, and OK
    // keeps them (they are reused, never added twice).
    if (m_db && tickFoldersInUse(root, 0, 0)) m_tree->SetChecked(root);
    m_tree->RefreshShownChecks();
    m_loaded = true;
    updateTip();
    return true;
}

int CWorkTypeSelectDlg::exec()
{
    if (!m_loaded && !Load()) return QDialog::Rejected;
    return QDialog::exec();
}

// parent is a folder number in the work's tree and level is that of item itself. The item is
// handled before its children, because they need its number as their parent.
int CWorkTypeSelectDlg::addBranch(QTreeWidgetItem* item, qint32 parent, int level, CProgressDlg* progress)
{
    if (progress->CheckCancelButton() &&
        MessageBoxEx(QStringLiteral("処理を中断します\nよろしいですか？"), MB_ICONQUESTION | MB_YESNO, QString(), progress) == IDYES)
        return -2;
    // Stays 0 for the root, which is no folder of its own; its children are looked up and added
    // under parent 0.
    qint32 folder = 0;
    if (item->parent()) {
        // Returns 0, not an error, so the folders beside this one are still handled.
        if (m_tree->GetCheck(item) != 1) return 0;
        CTreeCategoryTable table;
        table.AttachDatabase(m_db);
        const QString name = cp932::cutToBytes(item->text(0), 254);
        const QString file = QString::fromLatin1(CTreeCategoryTable::kFileName);
        // DAO_OK means the folder exists and its number is reused, 1 means it is not there and is
        // added, and any other result is a database error.
        const int found = table.FindNode(file, level, parent, name, &folder);
        if (found == 1) {
            CategoryNodeRecord n;
            n.LevelCode = level;
            n.ParentFolderNo = parent;
            n.ViewOder = -1;
            n.Name = name;
            n.Attribute = 1;
            if (table.AddNode(&n) != DAO_OK) return -1;
            // The number AddNode gave the new folder becomes the parent of its children.
            folder = n.FolderNo;
            ++m_added;
        } else if (found != DAO_OK) {
            return -1;
        }
        // Reused folders step too, because the range set in accept is the count of ticked folders,
        // not of new ones.
        progress->StepIt();
    }
    for (int i = 0; i < item->childCount(); ++i)
        if (const int r = addBranch(item->child(i), folder, item->parent() ? level + 1 : 0, progress); r < 0) return r;
    return 0;
}

void CWorkTypeSelectDlg::accept()
{
    const int n = TickedCount();
    // 5000 ticked folders pass without a question, 5001 ask. Folders the work already has are
    // counted too. Any answer but Yes leaves the dialog open with its ticks.
    if (n > kItemLimit &&
        MessageBoxEx(QStringLiteral("項目が %1 件を超えています。登録すると動作が極端に遅くなるなどの問題が発生します。\n処理を続行しますか？")
                         .arg(int(kItemLimit)),
                     MB_YESNO, QString(), this) != IDYES)
        return;
    m_added = 0;
    if (!m_db) {
        MessageBoxEx(QStringLiteral("データ入力に失敗しました"), MB_OK, QString(), this);
    } else if (n > 0) {
        CWaitCursor wait;
        // Set before the first folder is added, so that one rollback takes back everything
        // addBranch wrote.
        CDaoSavepoint keep(m_db);
        CProgressDlg progress(QStringLiteral("しばらくお待ちください・・"));
        progress.SetCancelMode(0);
        progress.Create(this);
        progress.SetRange(0, n);
        progress.SetStep(1);
        progress.SetMessage(QStringLiteral("データ書き込み中…"));
        const int r = addBranch(m_tree->topLevelItem(0), 0, 0, &progress);
        progress.DestroyProgress();
        if (r == -1) {
            keep.Rollback();
            // The added folders are gone again, so the count must not trigger the callback below.
            m_added = 0;
            MessageBoxEx(QStringLiteral("項目の登録でエラーが発生しました"), MB_OK, QString(), this);
        } else {
            // Cancelled (-2): the folders added so far stay.
            keep.Release();
        }
    }
    // Runs after a cancel as well if folders had been added by then, since those are kept.
    if (m_added > 0 && m_onAdded) m_onAdded();
    QDialog::accept();
}

#include "moc_worktypeselectdlg.cpp"
