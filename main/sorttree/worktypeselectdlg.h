#pragma once
// Dialog "工種の選択": shows a stored classification set ("T_" file) as a tree with check boxes;
// on OK the ticked folders are added to the work's classification tree ("TreeFrm.mdb" of the
// pool), reusing folders of the same name at the same place. The folders the work's tree already
// has stand ticked when the set is loaded. Ticking a folder ticks everything
// below it and every folder above it (a folder is added under its parents only); unticking
// leaves the folders above as they are. An unticked folder is skipped with everything below it.
//
// A set that cannot be read, or whose rows do not form a classification tree (levels outside
// 0-4, a folder whose parent is missing or not one level up), is refused with a message before
// anything changes. A database error while adding takes the additions back (one savepoint) and
// is reported; cancelling keeps what was added so far. Loading and adding run behind a progress
// window whose cancel button asks before it stops. exec(): Accepted after the adding step,
// Rejected when cancelled or when the set was refused. UI thread only.
#include <QDialog>
#include <functional>

namespace db {
class Database;
}
class CheckTreeCtrl;
class CProgressDlg;
class QLabel;
class QPushButton;
class QTreeWidgetItem;

class CWorkTypeSelectDlg : public QDialog {
    Q_OBJECT
public:
    enum : int { kItemLimit = 5000 };

    // tree: the work's "TreeFrm.mdb" from the pool.
    CWorkTypeSelectDlg(QWidget* parent, db::Database* tree);

    void SetWorkTypeSet(const QString& name, const QString& path);
    // Called after folders were added (the panes showing the classification rebuild).
    void SetOnAdded(std::function<void()> f) { m_onAdded = std::move(f); }

    // Loads the set; false (message shown) when it cannot be used.
    bool Load();
    int exec() override;
    void accept() override;

    CheckTreeCtrl* Tree() const { return m_tree; }
    int AddedCount() const { return m_added; }
    int TickedCount() const;  // the root not counted

private:
    // 0 done, -1 a database error, -2 cancelled; m_added counts the new folders.
    int addBranch(QTreeWidgetItem* item, qint32 parent, int level, CProgressDlg* progress);
    // After every change of the ticks: the root is unticked when none of its folders is ticked,
    // and the count is shown.
    void onChecksChanged();
    // Ticks the children of item that the work's tree has under workFolder at level, and their
    // own in-use children; true when any was ticked.
    bool tickFoldersInUse(QTreeWidgetItem* item, qint32 workFolder, int level);
    void updateTip();

    CheckTreeCtrl* m_tree = nullptr;
    QLabel* m_tip = nullptr;
    QPushButton* m_ok = nullptr;
    db::Database* m_db;
    QString m_name, m_path;
    std::function<void()> m_onAdded;
    int m_added = 0;
    bool m_loaded = false;
};
