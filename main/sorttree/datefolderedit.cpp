// Adding, changing and deleting shooting dates. The date table and the photos' dates change
// together inside one savepoint; the tree follows once both took the change.
#include "daoresult.h"
#include "daosavepoint.h"
#include "datetreemode.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "photodatetable.h"
#include "photofolderquery.h"
#include "shootingdateadddlg.h"
#include "treecommandids.h"

#include <QTreeWidgetItem>

namespace {
DbDateTime dateOf(qint32 key) { return DbDateTime{DateKeyYear(key), DateKeyMonth(key), DateKeyDay(key), 0, 0, 0}; }

// "2005年04月12日" of the parts the key has.
QString longLabel(qint32 key)
{
    QString text;
    if (DateKeyYear(key)) text += QStringLiteral("%1年").arg(DateKeyYear(key), 4, 10, QChar(u'0'));
    if (DateKeyMonth(key)) text += QStringLiteral("%1月").arg(DateKeyMonth(key), 2, 10, QChar(u'0'));
    if (DateKeyDay(key)) text += QStringLiteral("%1日").arg(DateKeyDay(key), 2, 10, QChar(u'0'));
    return text;
}

// Returns -1 so that ApplyDate can hand the result straight on; DeleteFolder only wants the
// message and returns its own 0.
int dbFailure(QWidget* parent, const char* step)
{
    MessageBoxEx(QStringLiteral("データベース更新処理に失敗しました(%1)").arg(QLatin1String(step)), MB_OK, QString(), parent);
    return -1;
}
}  // namespace

int CDateTreeMode::DeleteFolder(bool ask)
{
    const qint32 key = SelectedFolderId();
    TreeFolderItem r;
    // Keys of zero or below are no dates, and years and months have a day part of 0, so only a day
    // with an item in the tree gets past this line, before any question is asked.
    if (key <= 0 || DateKeyDay(key) == 0 || !m_table || !m_photos || !m_map.Lookup(key, r) || !r.hItem) return 0;
    if (ask && MessageBoxEx(QStringLiteral("「") + longLabel(key) + QStringLiteral("」  を削除してよろしいですか？"),
                            MB_OKCANCEL | MB_ICONQUESTION, QString(), m_control) != IDOK)
        return 0;
    // Both savepoints stay open until both steps have succeeded. Each failure return below leaves
    // them unreleased, so a date already deleted from the table comes back when the photos refuse
    // the change.
    CDaoSavepoint tableStep(m_table->GetDatabase());
    CDaoSavepoint photoStep(m_photos->GetDatabase());
    if (m_table->DeleteDates({dateOf(key)}) != DAO_OK) {
        dbFailure(m_control, "DeletePhotoDate");
        return 0;
    }
    // Its photos are left without a date (未仕分け).
    if (m_photos->AllUpdateDateFolderName(dateOf(key), 0, 0, 0) != DAO_OK) {
        dbFailure(m_control, "AllUpdateDateFolderName");
        return 0;
    }
    photoStep.Release();
    tableStep.Release();
    // The tree is touched only after both releases. All folders are recounted because the day's
    // photos now belong to 未仕分け.
    RemoveFolder(key);
    RefreshAllPhotoCounts();
    return 1;
}

int CDateTreeMode::RemoveFolder(qint32 folder)
{
    TreeFolderItem day;
    if (!m_map.Lookup(folder, day) || !day.hItem) return 0;
    // The month is read from the copied record, as the map entry is gone a few lines further down.
    const qint32 month = day.ParentFolderNo;
    // The earlier busy state is put back at the end instead of being cleared, so a caller that had
    // set it keeps it.
    const bool busy = m_control->IsBusy();
    m_control->SetBusy(true);
    // The map entry goes before the item, so the map never holds a pointer to a deleted item.
    // Deleting a QTreeWidgetItem also takes it out of its parent, which keeps childCount() below
    // correct.
    m_map.DeleteItemData(folder);
    // Month before year, stopping at the first that still has children. Removing 2005-04-12 while
    // 2005-04-13 exists stops at April; were it the only day, April would go, and then 2005 if it
    // had no other month.
    delete day.hItem;
    // A month, then a year, left without days goes too.
    for (qint32 parent : {month, MakeDateKey(DateKeyYear(folder), 0, 0)}) {
        TreeFolderItem p;
        if (!m_map.Lookup(parent, p) || !p.hItem || p.hItem->childCount() > 0) break;
        m_map.DeleteItemData(parent);
        delete p.hItem;
    }
    m_control->SetBusy(busy);
    return 1;
}

int CDateTreeMode::EditDate(int command, qint32* key, bool* cancelled)
{
    const qint32 selected = SelectedFolderId();
    if (!m_map.Contains(selected) || !m_control) return 0;
    QString text;
    int y = 0, m = 0, d = 0;
    // A change starts from the selected folder's parts: a day gives "2005-04-12", a month
    // "2005-04-", a year "2005-". An add starts with empty text and zeros.
    if (command == ID_TREE_RENAME && selected > 0) {
        y = DateKeyYear(selected);
        m = DateKeyMonth(selected);
        d = DateKeyDay(selected);
        if (y) text += QStringLiteral("%1-").arg(y, 4, 10, QChar(u'0'));
        if (m) text += QStringLiteral("%1-").arg(m, 2, 10, QChar(u'0'));
        if (d) text += QStringLiteral("%1").arg(d, 2, 10, QChar(u'0'));
    }
    CShootingDateAddDlg dlg(m_control);
    dlg.Setup(command == ID_TREE_RENAME ? 1 : 0, text, y, m, d);
    dlg.SetDialogRunner([this](QDialog* picker) { return m_control->RunDialog(picker); });
    const int result = m_control->RunDialog(&dlg);
    // Written before the result is tested, so *key is also set on a cancel. *cancelled is only
    // ever set to true here; the caller must clear it beforehand.
    if (key) *key = dlg.GetKey();
    if (result != QDialog::Accepted) {
        if (cancelled) *cancelled = true;
        return 0;
    }
    // An accepted dialog without a usable date (key 0) returns 1 and so asks for another round.
    return dlg.GetKey() != 0 ? ApplyDate(command, dlg.GetKey()) : 1;
}

int CDateTreeMode::ApplyDate(int command, qint32 key)
{
    // The tree's map decides, before either database is touched. Changing a day to its own date
    // therefore also counts as existing and returns 1.
    if (m_map.Contains(key)) {
        MessageBoxEx(QStringLiteral("  指定された日付は既に存在します。"), MB_OK | MB_ICONINFORMATION, QString(), m_control);
        return 1;
    }
    if (!m_table || !m_photos) return -1;
    const qint32 old = SelectedFolderId();
    // As in DeleteFolder, every failure return below leaves both savepoints unreleased, so photos
    // and date table go back together.
    CDaoSavepoint tableStep(m_table->GetDatabase());
    CDaoSavepoint photoStep(m_photos->GetDatabase());
    if (command == ID_TREE_RENAME && old > 0 && DateKeyDay(old)) {
        // The day's photos take the new date; the old day leaves the table.
        if (m_photos->AllUpdateDateFolderName(dateOf(old), DateKeyYear(key), DateKeyMonth(key), DateKeyDay(key)) != DAO_OK)
            return dbFailure(m_control, "AllUpdateDateFolderName");
        if (m_table->DeleteDates({dateOf(old)}) != DAO_OK) return dbFailure(m_control, "DeletePhotoDate");
    }
    if (m_table->AddDate(dateOf(key)) != DAO_OK) return dbFailure(m_control, "AddPhotoDate");
    photoStep.Release();
    tableStep.Release();
    if (command == ID_TREE_RENAME && old > 0) RemoveFolder(old);
    // The other pane takes the new date with a rebuild.
    m_mirrorNotice = SortPaneNotice{-1, 0, key, {}};
    if (m_control) m_control->MirrorToOtherPane(m_mode, UM_TREEDATEFILING, -1, reinterpret_cast<qintptr>(&m_mirrorNotice));
    return 0;
}
