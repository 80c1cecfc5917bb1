// Renaming and deleting classification folders. The tree, the folder table and the photos'
// classification values change together: the databases first, each step inside savepoints, and
// the tree only once both databases took the change.
#include "categorytreemode.h"
#include "cp932.h"
#include "daoresult.h"
#include "daosavepoint.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "photofolderlisting.h"
#include "sorttreedocument.h"
#include "photonecessaryflags.h"
#include "treecategorytable.h"
#include "treerefiler.h"

#include <QTreeWidgetItem>

namespace {
// Collects the item's folder id first, then those of everything below it, depth first.
void collectBranch(QTreeWidgetItem* item, QList<qint32>* ids)
{
    ids->append(item->data(0, Qt::UserRole).toInt());
    for (int i = 0; i < item->childCount(); ++i) collectBranch(item->child(i), ids);
}
}  // namespace

// Renames the selected folder in the table and in the photos filed under it, then in both panes.
// It returns 1 on success and 0 when nothing was changed; ids of 0 and below cannot be renamed.
int CCategoryTreeMode::RenameFolder(const QString& name)
{
    const qint32 folder = SelectedFolderId();
    TreeFolderItem r;
    if (folder <= 0 || !m_table || !m_photos || !m_map.Lookup(folder, r) || name.isEmpty()) return 0;
    qint32 existing = 0;
    // FindNode answers 0 when a folder of this name exists at the same level under the same
    // parent, so 0 is the refusal here.
    if (m_table->FindNode(QString::fromLatin1(CTreeCategoryTable::kFileName), r.LevelCode, r.ParentFolderNo, name, &existing) == 0) {
        MessageBoxEx(QStringLiteral("同一名称が存在します"), MB_OK);
        return 0;
    }
    // Taken before the rename, so the path still holds the old names when the photos' values are
    // updated.
    CategoryFolderValues path;
    if (!FolderPath(folder, &path)) return 0;
    // Leaving the function without Release undoes the step, so the early returns below need no
    // undo code. The inner savepoint is released first.
    CDaoSavepoint treeStep(m_table->GetDatabase());
    CDaoSavepoint photoStep(m_photos->GetDatabase());
    if (m_table->RenameNode(folder, name) != DAO_OK) {
        MessageBoxEx(QStringLiteral("データベース更新処理に失敗しました(UpdateFolderName)"), MB_OK);
        return 0;
    }
    qint32 count = 0;
    QList<qint32> ids;
    if (m_photos->AllUpdateAssortFolderName(&path, name, &count, &ids) != DAO_OK) {
        // The savepoints take the folder's new name back with the photos' values.
        MessageBoxEx(QStringLiteral("データベース更新処理に失敗しました(AllUpdateAssortFolderName)"), MB_OK);
        return 0;
    }
    photoStep.Release();
    treeStep.Release();
    r.hItem->setText(0, name);
    // ids lists the photos whose values changed. Without any, neither the necessary flags nor the
    // custom tree can be affected.
    if (!ids.isEmpty()) {
        RecheckRenamedPhotos(folder);
        CTreeRefiler(m_control, m_photos).RefileToCustomTree(ids, true);
    }
    ShowFolderStatus();
    // The message carries the address of the name, so the name is kept in a member, which outlives
    // this call.
    m_mirrorName = name;
    if (m_control) m_control->MirrorToOtherPane(m_mode, UM_TREEMIRRORRENAMECATEGORY, folder, reinterpret_cast<qintptr>(&m_mirrorName));
    return 1;
}

void CCategoryTreeMode::RecheckRenamedPhotos(qint32 folder)
{
    CSortTreeDocument* doc = Document();
    const QList<ItemDefinition>* shown = ShownPhotoItems();
    if (!doc || !shown || shown->isEmpty()) return;
    // The necessary ones among the changeable photo items (Necessary 0 marks them).
    QList<ItemDefinition> necessary;
    for (const ItemDefinition& d : *shown)
        if (d.InformationCategory == 1 && d.EnableChange == 1 && d.Necessary == 0) necessary.append(d);
    // The new value may complete (or not) the photos' necessary items: the flags are set anew,
    // all or nothing.
    CPhotoNecessaryFlags flags;
    flags.AttachDatabase(m_photos->GetDatabase());
    CDaoSavepoint step(m_photos->GetDatabase());
    // Clearing and setting belong together: if the second fails, returning without Release brings
    // the cleared flags back.
    if (flags.ClearNecessaryFlags() != DAO_OK || flags.UpdateNecessaryFlags(&necessary, nullptr) != DAO_OK) return;
    step.Release();
    doc->RefreshTreePanes();
    // The lists update the incomplete mark of the folder's own photos.
    QList<QPair<qint32, qint32>> marks;
    if (m_photos->OpenCategoryFolderPhotos(folder) == DAO_OK) {
        CDaoRecordsetEx* rs = m_photos->GetRecordsetEx();
        if (m_photos->GetRecordCount() > 0)
            for (int move = m_photos->MoveFirst(); move == DAO_OK; move = m_photos->MoveNext()) {
                qint32 id = 0, necessary = 0;
                if (rs->GetFieldLong(QStringLiteral("PhotoID"), &id) == DAO_OK &&
                    rs->GetFieldLong(QStringLiteral("NecessaryItemInput"), &necessary) == DAO_OK)
                    marks.append({id, necessary < 1 ? 1 : 0});
            }
        m_photos->CloseRecordset(0);
    }
    // The marks are collected first and sent after the recordset is closed, so no list reacts
    // while it is still being read. A NecessaryItemInput of 0 gives mark 1, and 1 gives mark 0.
    for (const auto& [id, incomplete] : marks) doc->NotifyPhotoLists(id, incomplete);
}

// Deletes the selected folder with everything below it and moves its photos to the unsorted
// folder. All database steps share rc, so the first error skips the rest and one check handles
// every failure.
int CCategoryTreeMode::DeleteFolder(bool ask)
{
    const qint32 folder = SelectedFolderId();
    TreeFolderItem r;
    if (folder <= 0 || !m_table || !m_photos || !m_map.Lookup(folder, r) || !r.hItem) return 0;
    if (ask && MessageBoxEx(QStringLiteral("「") + r.hItem->text(0) + QStringLiteral("」  を削除してよろしいですか？"),
                            MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return 0;
    // The branch comes from the tree items, and the ids are needed later for the photos and the
    // view orders as well.
    QList<qint32> ids;
    collectBranch(r.hItem, &ids);
    QList<qint32> photos;
    CDaoSavepoint treeStep(m_table->GetDatabase());
    CDaoSavepoint photoStep(m_photos->GetDatabase());
    int rc = m_table->DeleteNodes(ids);
    // The photos of the branch go to 未仕分け with their classification values emptied.
    CPhotoFolderListing listing;
    listing.AttachDatabase(m_photos->GetDatabase());
    // Photos are filed by folder, so each folder of the branch is asked in turn, and all are known
    // before any is moved.
    for (qsizetype i = 0; rc == DAO_OK && i < ids.size(); ++i) {
        QList<qint32> inFolder;
        rc = listing.ReadFolderPhotoIds(0, ids[i], &inFolder, 0);
        photos += inFolder;
    }
    if (rc == DAO_OK && !photos.isEmpty()) rc = m_photos->MovePhotosToFolderEnd(photos, kUnsortedFolder);
    // Only the folder is filled in; the names left empty are what clears the photos'
    // classification values.
    CategoryFolderValues unsorted;
    unsorted.folder = kUnsortedFolder;
    if (rc == DAO_OK && !photos.isEmpty()) rc = m_photos->AssignCategoryFolder(&unsorted, &photos);
    // Later siblings close the gap.
    QTreeWidgetItem* parent = r.hItem->parent();
    ViewOrderList orders;
    // The first later sibling takes the deleted folder's place. With orders 1, 2, 3, 4 and 2
    // deleted, counting starts at 2, so 3 becomes 2 and 4 becomes 3.
    qint32 order = r.ViewOder;
    for (int i = parent->indexOfChild(r.hItem) + 1; i < parent->childCount(); ++i)
        orders.append({parent->child(i)->data(0, Qt::UserRole).toInt(), order++});
    if (rc == DAO_OK && !orders.isEmpty()) {
        QList<QPair<qint32, qint32>> all = AllViewOrders(orders);
        // The tree still holds the deleted folders at this point, so their ids are taken out
        // before the orders are written to the table.
        all.removeIf([&ids](const QPair<qint32, qint32>& p) { return ids.contains(p.first); });
        rc = m_table->ApplyViewOrder(all);
    }
    if (rc != DAO_OK) {
        MessageBoxEx(QStringLiteral("データベース更新処理に失敗しました(DEL)"), MB_OK);
        return 0;
    }
    photoStep.Release();
    treeStep.Release();
    // The tree and the map change only after both savepoints are released; a failed deletion
    // leaves them as they were.
    ForgetDeletedFolders(orders, ids, r.hItem);
    if (!photos.isEmpty()) CTreeRefiler(m_control, m_photos).RefileToCustomTree(photos);
    RefreshAllPhotoCounts();
    return 1;
}

namespace {
const QString kFile = QString::fromLatin1(CTreeCategoryTable::kFileName);

// Null when the definitions are missing or lack the item; ValidateFolderName then passes 0 for
// both the length and the kind of characters.
const ItemDefinition* levelItem(const QList<ItemDefinition>* items, qint32 id)
{
    if (!items) return nullptr;
    for (const ItemDefinition& d : *items)
        if (d.ItemID == id) return &d;
    return nullptr;
}
}  // namespace

int CCategoryTreeMode::ValidateFolderName(int level, qint32 parent, CFolderNameCheck::Operation op, QString* name) const
{
    QWidget* window = m_control;
    // The level is used as an index into kLevelItems, so it must be checked before the lookup
    // below.
    if (level < 0 || level > 4) {
        MessageBoxEx(QStringLiteral("分類レベルコードが不正です <setInsertItemName> "), MB_OK, QString(), window);
        return 0;
    }
    if (!m_table) return 0;
    const ItemDefinition* item = levelItem(ShownPhotoItems(), kLevelItems[level]);
    const CSortTreeDocument* doc = Document();
    // The check gets its duplicate test as a function: a name is taken when FindNode finds it at
    // this level under this parent.
    CFolderNameCheck check(item ? qAbs(item->EnableInputCharCount) : 0, doc && doc->IsKnownStandard(), [&](const QString& n) {
        qint32 existing = 0;
        return m_table->FindNode(kFile, level, parent, n, &existing) == 0;
    });
    check.SetInputRules(item ? item->EnableInputCharKind : 0);
    return check.Check(op, name, window);
}

// Adds a folder as the last child of parent, or of the selected folder when parent is kNoFolder.
// Returns the new folder's id, or 0 when nothing was added.
qint32 CCategoryTreeMode::InsertFolder(const QString& name, qint32 parent)
{
    const qint32 selected = parent == kNoFolder ? SelectedFolderId() : parent;
    TreeFolderItem s;
    if (!m_table || selected < 0 || !m_map.Lookup(selected, s) || !s.hItem) return 0;
    // Below a level 4 folder this gives 5, which ValidateFolderName refuses, so the tree cannot
    // grow past five levels.
    const int level = selected == kRootFolder ? 0 : s.LevelCode + 1;
    QString n = name;
    if (!ValidateFolderName(level, selected, CFolderNameCheck::Add, &n)) return 0;
    // The new folder's order is one past its siblings. A folder with three children gives 4; a
    // root with five items, two of them the fixed folders, also gives 4.
    CategoryNodeRecord row;
    row.LevelCode = level;
    row.ParentFolderNo = selected;
    // Below the root 未仕分け and ゴミ箱 are not counted.
    row.ViewOder = s.hItem->childCount() + 1 - (selected == kRootFolder ? 2 : 0);
    row.Name = n;
    row.Attribute = 1;
    CDaoSavepoint step(m_table->GetDatabase());
    // The new row and the parent's attribute stand or fall together. The root has no attribute to
    // set, so it is left out.
    if (m_table->AddNode(&row) != DAO_OK || (selected > 0 && m_table->SetAttribute(1, {selected}) != DAO_OK)) {
        MessageBoxEx(QStringLiteral("データベース更新処理に失敗しました(AddNode)"), MB_OK, QString(), m_control);
        return 0;
    }
    step.Release();
    TreeFolderItem r;
    r.FolderNo = row.FolderNo;
    r.LevelCode = level;
    r.ParentFolderNo = selected;
    r.hParentItem = s.hItem;
    // Inserting and expanding would otherwise reach the view's handlers before the map knows the
    // new folder.
    const bool busy = m_control->IsBusy();
    m_control->SetBusy(true);
    r.hItem = InsertFolder(s.hItem, n, FolderImage(level, false), FolderImage(level, false) + 1, row.FolderNo);
    s.hItem->setExpanded(true);
    m_control->SetBusy(busy);
    r.ViewOder = row.ViewOder;
    r.Attribute = 1;
    m_map.SetAt(r.FolderNo, r);
    // Repeats in the map what SetAttribute stored in the table, so the two agree without reading
    // it again.
    if (TreeFolderItem* parentRecord = m_map.Find(selected)) parentRecord->Attribute = 1;
    MirrorRebuild(r.FolderNo);
    return r.FolderNo;
}

void CCategoryTreeMode::MirrorRebuild(qint32 folder)
{
    // The path of folder ids from level 0 down to the folder.
    QList<qint32> path(5, 0);
    // Climbs from the folder to level 0, putting each id at its own level. Folder 30 at level 2,
    // under 12, under 4, gives 4, 12, 30, 0, 0. For the root the loop does not run and all stay 0.
    for (qint32 id = folder; id > 0;) {
        TreeFolderItem r;
        if (!m_map.Lookup(id, r) || r.LevelCode < 0 || r.LevelCode > 4) break;
        path[r.LevelCode] = id;
        id = r.LevelCode == 0 ? 0 : r.ParentFolderNo;
    }
    // Kept in a member because its address is sent with the message.
    m_mirrorNotice = SortPaneNotice{0, 0, path.value(0), path};
    if (m_control) m_control->MirrorToOtherPane(m_mode, UM_TREECATEGORYFILING, 0, reinterpret_cast<qintptr>(&m_mirrorNotice));
}

int CCategoryTreeMode::CopyFolder()
{
    const qint32 folder = SelectedFolderId();
    CSortTreeDocument* doc = Document();
    if (folder <= 0 || !doc || !m_map.Find(folder)) return 0;
    // Only the id is remembered, so a paste copies the branch as it stands then, not as it was
    // when copied.
    doc->SetTreeClipboard(kCategoryMode, folder);
    return 1;
}

// Copies the remembered folder's branch below the selected folder, without its photos. Returns 1
// when the copy was made and 0 when it was refused, cancelled or failed.
int CCategoryTreeMode::PasteFolder(const std::function<int(const QString&, QString*)>& askName)
{
    CSortTreeDocument* doc = Document();
    const qint32 destination = SelectedFolderId();
    const qint32 copied = doc ? doc->GetTreeClipboard(kCategoryMode) : 0;
    TreeFolderItem d, c;
    if (!m_table || copied <= 0 || destination < 0 || !m_map.Lookup(destination, d) || !d.hItem) return 0;
    // The root counts as level -1, so the test below also fits a copied level 0 folder, whose
    // parent must be the root.
    const int destinationLevel = destination == kRootFolder ? -1 : d.LevelCode;
    if (!m_map.Lookup(copied, c) || !c.hItem) return 0;
    // The destination must be one level above the copied folder, so it cannot lie inside the
    // branch being copied. A level 2 folder needs a level 1 destination, and the message then
    // names entry 1, 区分.
    if (destinationLevel != c.LevelCode - 1) {
        static const char* const names[] = {"大分類", "区分", "工種", "種別", "細別"};
        const int wanted = c.LevelCode - 1;
        MessageBoxEx(QStringLiteral("貼り付け先の工種の階層が適切ではありません。\n「%1」を選択して貼り付けを行ってください。")
                         .arg(wanted >= 0 && wanted < 5 ? QString::fromUtf8(names[wanted]) : QString()),
                     MB_OK, QString(), m_control);
        return 0;
    }
    QString name;
    // Under the same parent the old name would make CopyFolderTree find the source itself and
    // merge into it, so a new name is asked for. In the other case name stays empty and the
    // source's name is used.
    if (destination == c.ParentFolderNo) {
        MessageBoxEx(QStringLiteral("コピー元の親フォルダと貼り付け先のフォルダが同一です。\n新しいフォルダの名称を入力してください。"),
                     MB_OK | MB_ICONINFORMATION, QString(), m_control);
        if (!askName || !askName(c.hItem->text(0), &name)) return 0;
    } else if (MessageBoxEx(QStringLiteral("「%1」の下に\n「%2」以下のフォルダをコピーします。\n\nフォルダの中にある写真はコピーされません。\n\nよろしいですか？")
                                .arg(d.hItem->text(0), c.hItem->text(0)),
                            MB_YESNO | MB_ICONQUESTION, QString(), m_control) != IDYES) {
        return 0;
    }
    // Covers every row of the recursive copy, so a failure deep in the branch undoes the folders
    // already added.
    CDaoSavepoint step(m_table->GetDatabase());
    if (CopyFolderTree(c.hItem, destination, destinationLevel, name) != 1 ||
        (destination > 0 && m_table->SetAttribute(1, {destination}) != DAO_OK)) {
        // Nothing of the copy stays.
        MessageBoxEx(QStringLiteral("データベース更新処理に失敗しました(CopyFolderTree)"), MB_OK, QString(), m_control);
        return 0;
    }
    step.Release();
    if (TreeFolderItem* r = m_map.Find(destination)) r->Attribute = 1;
    // The copy exists only in the table so far; the rebuild brings its folders into the tree.
    m_control->RebuildKeepingView(m_mode);
    MirrorRebuild(destination);
    // The clipboard is emptied, so another paste needs a new copy.
    doc->SetTreeClipboard(kCategoryMode, 0);
    return 1;
}

// Copies one folder and then its children by recursion. The given name applies only to the top
// folder; those below keep their own.
int CCategoryTreeMode::CopyFolderTree(QTreeWidgetItem* source, qint32 destination, int destinationLevel, const QString& name)
{
    TreeFolderItem src;
    if (!source || !m_map.Lookup(source->data(0, Qt::UserRole).toInt(), src)) return 0;
    const int level = destinationLevel + 1;
    // Cut before the lookup, so that the search and the new row use the same text of at most 255
    // bytes.
    const QString n = cp932::cutToBytes(name.isEmpty() ? source->text(0) : name, 255);
    qint32 target = 0;
    // 0 means a folder of this name is there and target holds its id, 1 means there is none; any
    // other answer is an error and ends the copy.
    const int found = m_table->FindNode(kFile, level, destination, n, &target);
    if (found == 1) {
        // No folder of the name there: a new one (same-named folders take the branch in).
        CategoryNodeRecord row;
        row.LevelCode = level;
        row.ParentFolderNo = destination;
        row.Name = n;
        row.Attribute = src.Attribute;
        if (m_table->AddNode(&row) != DAO_OK) return 0;
        target = row.FolderNo;
    } else if (found != 0) {
        return 0;
    }
    for (int i = 0; i < source->childCount(); ++i)
        if (CopyFolderTree(source->child(i), target, level, QString()) != 1) return 0;
    return 1;
}
