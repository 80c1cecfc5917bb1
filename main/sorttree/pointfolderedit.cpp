// Adding, renaming and deleting shooting locations. The location table and the photos' location
// values change together inside savepoints; the tree follows only once both databases took the
// change, and the other pane is told afterwards.
#include "daoresult.h"
#include "daosavepoint.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "photofoldermatch.h"
#include "photopointtable.h"
#include "pointtreemode.h"
#include "sorttreedocument.h"
#include "treerefiler.h"

#include <QTreeWidgetItem>

namespace {
constexpr qint32 kPointLocationItem = 5;

QString dbFailureText(const char* step) { return QStringLiteral("データベース更新処理に失敗しました(%1)").arg(QLatin1String(step)); }
}  // namespace

// Reads the length limit and permitted characters from the shown photo items; if the item is not
// among them, both are passed as 0. The name is passed by pointer because the check may convert
// it, so callers must go on with the changed text.
int CPointTreeMode::ValidateFolderName(CFolderNameCheck::Operation op, QString* name) const
{
    if (!m_table) return 0;
    const ItemDefinition* item = nullptr;
    if (const QList<ItemDefinition>* items = ShownPhotoItems())
        for (const ItemDefinition& d : *items)
            if (d.ItemID == kPointLocationItem) item = &d;
    const CSortTreeDocument* doc = Document();
    // Locations are one flat list: a name may appear once in all of it.
    CFolderNameCheck check(item ? qAbs(item->EnableInputCharCount) : 0, doc && doc->IsKnownStandard(), [&](const QString& n) {
        qint32 existing = 0;
        return m_table->FindByName(n, &existing) == DAO_OK;
    });
    check.SetInputRules(item ? item->EnableInputCharKind : 0);
    return check.Check(op, name, m_control);
}

// Writes the table first, then brings the map, the tree and the other pane into line with it. The
// root is accepted as selection although other ids must be above 0, and it too needs an entry with
// an item in the map.
qint32 CPointTreeMode::InsertFolder(const QString& name)
{
    const qint32 selected = SelectedFolderId();
    TreeFolderItem s;
    if (!m_table || !m_root || (selected != kRootFolder && selected <= 0) || !m_map.Lookup(selected, s) || !s.hItem) return 0;
    QString n = name;
    if (!ValidateFolderName(CFolderNameCheck::Add, &n)) return 0;
    // Behind the selected location; the root puts it at the end (the table gives the order).
    CategoryNodeRecord row;
    row.Name = n;
    // Behind a location of order 3 the new one gets 4, and a follower at 4 moves to 5. For the
    // root, -1 is passed and the order is read back from row after AddPoint.
    row.ViewOder = selected == kRootFolder ? -1 : s.ViewOder + 1;
    QList<QPair<qint32, qint32>> shifted;
    const int at = selected == kRootFolder ? m_root->childCount() : m_root->indexOfChild(s.hItem) + 1;
    for (int i = at; i < m_root->childCount(); ++i) {
        TreeFolderItem r;
        const qint32 id = m_root->child(i)->data(0, Qt::UserRole).toInt();
        // Orders are only collected here; the map keeps the old ones until the database has
        // accepted the change.
        if (id > 0 && m_map.Lookup(id, r)) shifted.append({id, r.ViewOder + 1});
    }
    CDaoSavepoint step(m_table->GetDatabase());
    int rc = m_table->AddPoint(&row);
    // The new location is not in the map yet, so its order has to be added to the list by hand.
    if (rc == DAO_OK) rc = m_table->ApplyViewOrder(AllViewOrders(shifted + QList<QPair<qint32, qint32>>{{row.FolderNo, row.ViewOder}}));
    if (rc != DAO_OK) {
        MessageBoxEx(dbFailureText("AddPhotoPoint"), MB_OK, QString(), m_control);
        return 0;
    }
    // A return before this point leaves the savepoint unreleased, which undoes the added row as
    // well as the orders.
    step.Release();
    for (const auto& [id, order] : shifted)
        if (TreeFolderItem* r = m_map.Find(id)) r->ViewOder = order;
    // The earlier busy state is restored afterwards, so a caller that had already set it does not
    // lose it.
    const bool busy = m_control->IsBusy();
    m_control->SetBusy(true);
    auto* item = new QTreeWidgetItem;
    item->setText(0, n);
    item->setData(0, Qt::UserRole, row.FolderNo);
    m_root->insertChild(at, item);
    SetItemImages(item, 9, 10);
    m_control->SetBusy(busy);
    TreeFolderItem r;
    r.FolderNo = row.FolderNo;
    r.hItem = item;
    r.hParentItem = m_root;
    r.ViewOder = row.ViewOder;
    m_map.SetAt(r.FolderNo, r);
    // The message carries the address of this data, hence a member and not a local that would end
    // with the call.
    m_mirrorInsert = TreePointInsert{row.FolderNo, selected == kRootFolder ? 0 : selected, 0};
    if (m_control) m_control->MirrorToOtherPane(m_mode, UM_TREEMIRRORADDPOINT, 0, reinterpret_cast<qintptr>(&m_mirrorInsert));
    return row.FolderNo;
}

// Photos hold the location by name as well, so the table row and the photo values have to change
// as one. The item's text changes last, since it supplies the old name by which the photos are
// found.
int CPointTreeMode::RenameFolder(const QString& name)
{
    const qint32 folder = SelectedFolderId();
    TreeFolderItem r;
    if (folder <= 0 || !m_table || !m_photos || !m_map.Lookup(folder, r) || !r.hItem) return 0;
    QString n = name;
    if (!ValidateFolderName(CFolderNameCheck::Rename, &n)) return 0;
    const QString old = r.hItem->text(0);
    // Two savepoints, one for the table's database and one for the photos'; either failure below
    // returns with both unreleased.
    CDaoSavepoint tableStep(m_table->GetDatabase());
    CDaoSavepoint photoStep(m_photos->GetDatabase());
    if (m_table->RenamePoint(folder, n) != DAO_OK) {
        MessageBoxEx(dbFailureText("UpdateFolderName"), MB_OK, QString(), m_control);
        return 0;
    }
    qint32 count = 0;
    QList<qint32> ids;
    if (m_photos->AllUpdatePointFolderName(old, n, &count, &ids) != DAO_OK) {
        // The savepoints take the location's new name back with the photos' values.
        MessageBoxEx(dbFailureText("AllUpdatePointFolderName"), MB_OK, QString(), m_control);
        return 0;
    }
    photoStep.Release();
    tableStep.Release();
    r.hItem->setText(0, n);
    // The location value of these photos changed, so their place in the custom tree may have
    // changed with it.
    if (!ids.isEmpty()) CTreeRefiler(m_control, m_photos).RefileToCustomTree(ids, true);
    ShowFolderStatus();
    m_mirrorName = n;
    if (m_control) m_control->MirrorToOtherPane(m_mode, UM_TREEMIRRORRENAMEPOINT, folder, reinterpret_cast<qintptr>(&m_mirrorName));
    return 1;
}

// Removes the table row, renumbers the followers and moves the photos, and touches the tree only
// after both savepoints are released. Declining the question returns before anything is written.
int CPointTreeMode::DeleteFolder(bool ask)
{
    const qint32 folder = SelectedFolderId();
    TreeFolderItem r;
    if (folder <= 0 || !m_table || !m_photos || !m_map.Lookup(folder, r) || !r.hItem) return 0;
    const QString name = r.hItem->text(0);
    if (ask && MessageBoxEx(QStringLiteral("「") + name + QStringLiteral("」  を削除してよろしいですか？"), MB_OKCANCEL | MB_ICONQUESTION,
                            QString(), m_control) != IDOK)
        return 0;
    // Later locations close the gap.
    QList<QPair<qint32, qint32>> orders;
    // The first follower inherits the deleted location's order: deleting 3 out of 3, 4, 5 turns 4
    // into 3 and 5 into 4.
    qint32 order = r.ViewOder;
    for (int i = m_root->indexOfChild(r.hItem) + 1; i < m_root->childCount(); ++i) {
        const qint32 id = m_root->child(i)->data(0, Qt::UserRole).toInt();
        if (id > 0) orders.append({id, order++});
    }
    CDaoSavepoint tableStep(m_table->GetDatabase());
    CDaoSavepoint photoStep(m_photos->GetDatabase());
    int rc = m_table->DeletePoints({folder});
    if (rc == DAO_OK && !orders.isEmpty()) {
        QList<QPair<qint32, qint32>> all = AllViewOrders(orders);
        // The map still holds the deleted location at this point, so its entry is filtered out
        // before the orders are written to a table that no longer has that row.
        all.removeIf([folder](const QPair<qint32, qint32>& p) { return p.first == folder; });
        rc = m_table->ApplyViewOrder(all);
    }
    // Its photos go to 未仕分け without a location value.
    QList<qint32> photos;
    if (rc == DAO_OK) {
        CPhotoFolderMatch match;
        match.AttachDatabase(m_photos->GetDatabase());
        // Photos are matched by the location's name, taken from the item before it is removed; the
        // ids that come back are needed for refiling.
        rc = match.MoveMatchingToPositionFolder(name, kUnsortedFolder, &photos);
    }
    if (rc != DAO_OK) {
        MessageBoxEx(dbFailureText("DeletePhotoPoint"), MB_OK, QString(), m_control);
        return 0;
    }
    photoStep.Release();
    tableStep.Release();
    // From here on r.hItem must not be used; the name was copied earlier.
    ForgetDeletedFolders(orders, {folder}, r.hItem);
    if (!photos.isEmpty()) CTreeRefiler(m_control, m_photos).RefileToCustomTree(photos);
    // A full recount, as the moved photos change the unsorted folder's number too.
    RefreshAllPhotoCounts();
    return 1;
}
