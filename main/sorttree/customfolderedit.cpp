// The folder commands of the custom tree: add, rename, new level links, delete, copy and paste.
// The folder table, the photos' values and folders and the other trees change together under
// savepoints; the tree and the other pane follow only once the databases took the change.
#include "customtreemode.h"

#include "cp932.h"
#include "daoresult.h"
#include "daosavepoint.h"
#include "database.h"
#include "dberror.h"
#include "inputchecker.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "sorttreedocument.h"
#include "treecustomtable.h"
#include "treepanemessages.h"
#include "waitcursor.h"

#include <QTreeWidgetItem>

namespace {
const QString kCustomTreeFile = QString::fromLatin1(CTreeCustomTable::kFileName);

bool isCategoryLevelItem(qint32 item) { return item == 19 || item == 18 || item == 1 || item == 2 || item == 3; }

qint32 idOf(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toInt() : kNoFolder; }

// Lists the item before its children, so every folder comes ahead of its own branch. The item must
// not be null.
void collectCustomBranch(QTreeWidgetItem* item, QList<qint32>* ids)
{
    ids->append(idOf(item));
    for (int i = 0; i < item->childCount(); ++i) collectCustomBranch(item->child(i), ids);
}

// The photos with a file, outside the trash, whose values equal the path values (every such
// photo for an empty path). Values are bound.
int pathPhotos(CDaoDatabase* database, const CustomPathValues& values, QList<qint32>* ids)
{
    ids->clear();
    if (!database) return DAO_NO_DATABASE;
    QString sql = QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE PhotoFileName <> \"\" AND FolderIDCustom <> -2");
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Only the item number goes into the column name, while the value is bound. A path with 19
        // = "A" adds " AND ID_19 = ?" and the parameter "A".
        sql += QStringLiteral(" AND ID_%1 = ?").arg(it.key());
        params << it.value();
    }
    try {
        auto rs = database->openRecordset(sql + QStringLiteral(" ORDER BY PhotoID"), db::RecordsetType::Snapshot, db::OptReadOnly, params);
        for (; !rs->isEOF(); rs->moveNext()) ids->append(rs->value(0).toInt());
    } catch (const db::DbError&) {
        // The list may already hold some ids when reading fails, so callers must go by the return
        // code.
        return DAO_SQL_REFUSED;
    }
    return DAO_OK;
}

void tableFailure(const char* step, QWidget* parent)
{
    MessageBoxEx(QStringLiteral("データベース更新処理に失敗しました(%1)").arg(QLatin1String(step)), MB_OK | MB_ICONERROR, QString(), parent);
}
}  // namespace

// Returns the item linked one level below the selected folder: for level 3 that is Property[4],
// for the root Property[0]. The result -2 means there is no such level, because no usable folder
// is selected or it is already at level 8, while -1 is an unlinked level.
qint32 CCustomTreeMode::GetNextLevelLinkItem() const
{
    TreeFolderItem r;
    const qint32 id = SelectedFolderId();
    if (id < 0 || !m_map.Lookup(id, r)) return -2;
    if (id == kRootFolder) return r.Property[0];
    return r.LevelCode < 8 ? r.Property[size_t(r.LevelCode + 1)] : -2;
}

// Each output pointer may be null. The root is accepted and reports level -1 with an empty name.
bool CCustomTreeMode::SelectedFolder(int* level, CustomLevelLinks* links, QString* name) const
{
    FolderRef ref;
    if (!folderRef(SelectedFolderId(), &ref)) return false;
    if (level) *level = ref.level;
    if (links) *links = ref.links;
    if (name) {
        TreeFolderItem r;
        m_map.Lookup(ref.id, r);
        *name = ref.id > 0 && r.hItem ? r.hItem->text(0) : QString();
    }
    return true;
}

void CCustomTreeMode::ClearCopiedFolder()
{
    // PasteFolder refuses a copied id of 0, so this is enough to mark that nothing is copied.
    if (CSortTreeDocument* doc = Document()) doc->SetTreeClipboard(kCustomMode, 0);
}

// Converts the name first and then tests the converted text, because that is what will be stored.
// *name is written only on success, so a refused name leaves the caller's text as it was. An item
// without a definition has no character kind or count limit, but the byte limit and the duplicate
// test still apply.
int CCustomTreeMode::CheckFolderName(qint32 parent, QString* name, qint32 item) const
{
    QWidget* window = m_control;
    const ItemDefinition* definition = nullptr;
    if (const QList<ItemDefinition>* items = ShownPhotoItems())
        for (const ItemDefinition& d : *items)
            if (d.ItemID == item) definition = &d;
    QString n = *name;
    const CInputChecker checker;
    if (checker.HasForbiddenChars(n)) {
        MessageBoxEx(QStringLiteral("禁則文字が存在します。自動変換を行います。"), MB_OK, QString(), window);
        checker.ReplaceForbiddenCharsInPlace(&n);
    }
    // Only the low eight bits select character kinds, and 0 means that every kind is accepted.
    const unsigned kinds = definition ? unsigned(definition->EnableInputCharKind) & 0xFF : 0;
    if (kinds != 0 && checker.CheckCharKind(kinds, n) != 0) {
        QString names;
        CInputChecker::GetCharKindNames(kinds, &names);
        MessageBoxEx(QStringLiteral("不正な文字が含まれています。\n%1で入力してください。").arg(names), MB_OK, QString(), window);
        return 0;
    }
    const CSortTreeDocument* doc = Document();
    if (doc && doc->IsKnownStandard() && CFolderNameCheck::HasFileNameChars(n)) {
        MessageBoxEx(QStringLiteral("フォルダ名として使用できない文字が含まれています。\n自動変換を行います。"), MB_OK, QString(), window);
        n = CFolderNameCheck::ReplaceFileNameChars(n);
    }
    // The Name column holds 255 bytes: a longer name is refused like one over the item's limit.
    const int limit = definition ? qAbs(definition->EnableInputCharCount) : 0;
    // The two limits measure different things: 200 characters of two bytes each may be within the
    // item's count but take 400 bytes.
    if ((limit > 0 && CFolderNameCheck::CountChars(n) > limit) || cp932::byteLength(n) > 255) {
        MessageBoxEx(QStringLiteral("有効文字数を越えています。"), MB_OK, QString(), window);
        return 0;
    }
    CustomNodeRecord existing;
    const int found = m_table ? m_table->FindChild(kCustomTreeFile, parent, n, &existing) : DAO_NO_DATABASE;
    // Finding a child is the refusal here. DAO_FAILED means the name is free, and the test after
    // this one reports the remaining codes as database failures.
    if (found == DAO_OK) {
        MessageBoxEx(QStringLiteral("同一名称が存在します。"), MB_OK, QString(), window);
        return 0;
    }
    if (found != DAO_FAILED) {
        tableFailure("IsNameFree", window);
        return 0;
    }
    *name = n;
    return 1;
}

// Adds the folder below the selected one, with links as its full level layout. The table is
// written under a savepoint first; the tree item and map entry follow only after the release. With
// replay false the other pane is not told.
int CCustomTreeMode::AddFolder(const QString& name, const CustomLevelLinks& links, bool replay)
{
    FolderRef s;
    TreeFolderItem parent;
    if (!m_table || !m_control || !folderRef(SelectedFolderId(), &s) || !m_map.Lookup(s.id, parent) || !parent.hItem) return 0;
    if (s.level >= 8) return 0;
    const int level = s.level + 1;
    QString n = name;
    if (!CheckFolderName(s.id, &n, links[size_t(level)])) return 0;
    CustomNodeRecord row;
    row.FolderNo = -1;
    row.ParentFolderNo = s.id;
    row.Name = n;
    row.Attribute = 1;
    for (int k = 0; k < 9; ++k) row.Properties[size_t(k)] = links[size_t(k)];
    // The record has ten properties but the layout only nine levels, so the last one is set apart
    // from the loop.
    row.Properties[9] = -1;
    CDaoSavepoint step(m_table->GetDatabase());
    // The parent is also stored as expanded so that the new child shows after a reload. The root
    // is skipped here, as its id is not positive.
    if (m_table->AddNode(&row) != DAO_OK || (s.id > 0 && m_table->SetAttribute(1, {s.id}) != DAO_OK)) {
        tableFailure("AddNode", m_control);
        return 0;
    }
    if (step.Release() != 0) {
        tableFailure("AddNode", m_control);
        return 0;
    }
    TreeFolderItem r;
    r.FolderNo = row.FolderNo;
    r.LevelCode = level;
    r.ParentFolderNo = s.id;
    r.hParentItem = parent.hItem;
    r.ViewOder = row.ViewOder;
    r.Attribute = 1;
    r.Property = links;
    // The earlier busy state is kept and put back, so a caller that had already set it does not
    // lose it.
    const bool busy = m_control->IsBusy();
    m_control->SetBusy(true);
    const int image = IconIndex(links[size_t(level)], false);
    r.hItem = InsertFolder(parent.hItem, n, image, image + 1, row.FolderNo);
    parent.hItem->setExpanded(true);
    m_control->SetBusy(busy);
    m_map.SetAt(r.FolderNo, r);
    // The map holds its own copy of the parent's Attribute, which has to match what the table was
    // just given.
    if (TreeFolderItem* p = m_map.Find(s.id)) p->Attribute = 1;
    if (replay) m_control->MirrorToOtherPane(m_mode, UM_TREEMIRRORREFILED, 0, m_mode);
    return 1;
}

// Changes the folder's name in the table and the matching value in the photos, then refiles the
// changed photos where the item also belongs to the category or location tree. The shown text
// changes last, so a failure leaves the tree as it was.
int CCustomTreeMode::RenameFolder(const QString& name)
{
    const qint32 folder = SelectedFolderId();
    TreeFolderItem r;
    if (folder <= 0 || !m_table || !m_photos || !m_map.Lookup(folder, r) || !r.hItem) return 0;
    const qint32 item = r.Property[size_t(qBound(0, r.LevelCode, 8))];
    QString n = name;
    if (!CheckFolderName(r.ParentFolderNo, &n, item)) return 0;
    CustomPathValues values;
    // Taken while the tree still shows the old name, since these values describe the photos as
    // they are stored now.
    CollectPathValues(r.hItem, &values);
    CWaitCursor wait;
    CDaoSavepoint treeStep(m_table->GetDatabase());
    CDaoSavepoint photoStep(m_photos->GetDatabase());
    if (m_table->RenameNode(folder, n) != DAO_OK) {
        tableFailure("UpdateFolderName", m_control);
        return 0;
    }
    qint32 count = 0;
    QList<qint32> changed;
    // Only the folder's own level is renamed, so its item alone decides which other trees are
    // affected.
    const bool category = isCategoryLevelItem(item), location = item == 5;
    int rc = m_photos->AllUpdateCustomFolderName(values, item, n, &count, &changed);
    if (rc == DAO_OK) rc = refileOtherTrees(changed, category, location, false);
    if (rc != DAO_OK || photoStep.Release() != 0 || treeStep.Release() != 0) {
        // The folder keeps its old name in the table too.
        photoStep.Rollback();
        treeStep.Rollback();
        tableFailure("AllUpdateCustomFolderName", m_control);
        return 0;
    }
    r.hItem->setText(0, n);
    ShowFolderStatus();
    // The message carries the address of this text, so it is kept in a member that outlives this
    // call instead of the local n.
    m_mirrorName = n;
    if (m_control) {
        m_control->MirrorToOtherPane(m_mode, UM_TREEMIRRORRENAMECUSTOM, folder, reinterpret_cast<qintptr>(&m_mirrorName));
        // Without changed photos the other trees and the photo lists still show the right data.
        if (!changed.isEmpty()) {
            mirrorRefiled(category, location, false);
            m_control->RefreshPhotoLists();
        }
    }
    return 1;
}

namespace {
// For the item and every folder below it, the values of one path from the item down to a leaf.
void collectLeafPaths(const CTreeItemMap& map, QTreeWidgetItem* item, CustomPathValues* current, QList<CustomPathValues>* out)
{
    // The whole recursion shares current: each call adds its folder's value and takes it out again
    // at the end, so siblings start from the same values. Folder A with children B and C gives the
    // two paths A, B and A, C.
    TreeFolderItem r;
    const qint32 id = idOf(item);
    // The key stays -1 for the root, which adds no value and therefore has none to remove.
    qint32 key = -1;
    if (id > 0 && map.Lookup(id, r)) {
        key = r.Property[size_t(qBound(0, r.LevelCode, 8))];
        current->insert(key, item->text(0));
    }
    if (item->childCount() == 0) out->append(*current);
    for (int i = 0; i < item->childCount(); ++i)
        if (idOf(item->child(i)) > 0) collectLeafPaths(map, item->child(i), current, out);
    if (key != -1) current->remove(key);
}
}  // namespace

// Gives the selected folder new links and rebuilds everything below it. The old branch is kept as
// one set of values per leaf, its folders are deleted, and each set is then followed again under
// the new layout. If A on item 19 holds B on 18 with C on 1, the new links 19, 1, 18 turn A/B/C
// into A/C/B. An item no longer linked drops out of the folder paths, but the photos keep its
// value.
int CCustomTreeMode::SetLevelLinks(const CustomLevelLinks& links)
{
    FolderRef f;
    TreeFolderItem r;
    if (!m_table || !m_photos || !m_control || !folderRef(SelectedFolderId(), &f) || !m_map.Lookup(f.id, r) || !r.hItem) return 0;
    CustomPathValues values;
    CollectPathValues(r.hItem, &values);
    QList<CustomPathValues> leaves;
    CustomPathValues walk;
    // Has to be read before the folders are deleted; afterwards these paths are the only record of
    // the old branch.
    collectLeafPaths(m_map, r.hItem, &walk, &leaves);
    // Holds only the folders below the selected one, which itself stays and keeps its id.
    QList<qint32> below;
    for (int i = 0; i < r.hItem->childCount(); ++i)
        if (idOf(r.hItem->child(i)) > 0) collectCustomBranch(r.hItem->child(i), &below);
    CWaitCursor wait;
    CDaoSavepoint treeStep(m_table->GetDatabase());
    CDaoSavepoint photoStep(m_photos->GetDatabase());
    QList<qint32> photos;
    // Selects by the path down to the selected folder, so photos stored anywhere in its branch are
    // included.
    int rc = pathPhotos(m_photos->GetDatabase(), values, &photos);
    if (rc == DAO_OK) rc = m_table->DeleteNodes(below);
    if (rc == DAO_OK) rc = m_table->SetProperties(f.id, QList<qint32>(links.begin(), links.end()));
    FolderRef changed = f;
    // The reference from the map still has the old links, and the rebuilding must start from the
    // new ones.
    changed.links = links;
    bool created = false;
    for (qsizetype i = 0; rc == DAO_OK && i < leaves.size(); ++i) {
        qint32 ignored = 0;
        // Leaves that share their first folders do not create them twice, because the later one
        // finds what the earlier one added.
        rc = findOrCreateFolderPath(changed, leaves[i], 1, &ignored, &created);
    }
    // The photos of the branch follow their values into the new layout.
    if (rc == DAO_OK) rc = distributePhotos(changed, photos, &created);
    // The releases are tried only when every step succeeded; a failure in any of them takes back
    // both databases together.
    if (rc != DAO_OK || photoStep.Release() != 0 || treeStep.Release() != 0) {
        photoStep.Rollback();
        treeStep.Rollback();
        tableFailure("SetLevelLinks", m_control);
        return 0;
    }
    // The items below the folder no longer match the table, so the tree is rebuilt and the code
    // after this works with the folder id only.
    m_control->RebuildKeepingView(m_mode);
    RefreshFolderPhotoCount(f.id, 1);
    m_control->MirrorToOtherPane(m_mode, UM_TREECUSTOMREFRESH, 1, 0);
    return 1;
}

// Removes the folder with its branch, closes the gap in the sibling order and moves the photos to
// the parent folder, or to 未仕分け for a level 0 folder. The databases change under savepoints; the
// tree, map and other pane follow after the release.
int CCustomTreeMode::DeleteFolder(bool ask)
{
    const qint32 folder = SelectedFolderId();
    TreeFolderItem r;
    if (folder <= 0 || !m_table || !m_photos || !m_control || !m_map.Lookup(folder, r) || !r.hItem) return 0;
    if (ask && MessageBoxEx(QStringLiteral("「%1」  を削除してよろしいですか？").arg(r.hItem->text(0)), MB_OKCANCEL | MB_ICONQUESTION,
                            QString(), m_control) != IDOK)
        return 0;
    CWaitCursor wait;
    const qint32 parent = r.ParentFolderNo > 0 ? r.ParentFolderNo : kUnsortedFolder;
    CustomPathValues values;
    // The path is read from the tree while the folder still exists, and later finds its photos by
    // their values.
    CollectPathValues(r.hItem, &values);
    // The photos lose the values of the deleted levels and everything linked below them.
    CustomPathValues cleared;
    bool category = false, location = false;
    // Starts at the folder's own level and ends at the first unlinked one. Deleting a level 1
    // folder with links 19, 18, 1 empties 18 and 1 and keeps 19, which matches the parent the
    // photos move to.
    for (int level = qBound(0, r.LevelCode, 8); level <= 8 && r.Property[size_t(level)] != -1; ++level) {
        const qint32 item = r.Property[size_t(level)];
        cleared.insert(item, QString());
        category = category || isCategoryLevelItem(item);
        location = location || item == 5;
    }
    QList<qint32> ids;
    collectCustomBranch(r.hItem, &ids);
    QTreeWidgetItem* parentItem = r.hItem->parent();
    ViewOrderList orders;
    // The siblings behind the folder move up by one, starting with its own place: if it had order
    // 3, the next two get 3 and 4.
    qint32 order = r.ViewOder;
    for (int i = parentItem->indexOfChild(r.hItem) + 1; i < parentItem->childCount(); ++i)
        if (idOf(parentItem->child(i)) > 0) orders.append({idOf(parentItem->child(i)), order++});
    CDaoSavepoint treeStep(m_table->GetDatabase());
    CDaoSavepoint photoStep(m_photos->GetDatabase());
    QList<qint32> photos;
    int rc = m_table->DeleteNodes(ids);
    if (rc == DAO_OK && !orders.isEmpty()) rc = m_table->ApplyViewOrder(orders);
    // Must run before the values are cleared below, as the photos could no longer be found by this
    // path afterwards.
    if (rc == DAO_OK) rc = pathPhotos(m_photos->GetDatabase(), values, &photos);
    if (rc == DAO_OK && !photos.isEmpty()) rc = m_photos->MovePhotosToCustomFolderEnd(photos, parent, 0);
    if (rc == DAO_OK && !photos.isEmpty()) rc = m_photos->AssignCustomFolder(parent, cleared, &photos);
    if (rc == DAO_OK) rc = refileOtherTrees(photos, category, location, false);
    if (rc != DAO_OK || photoStep.Release() != 0 || treeStep.Release() != 0) {
        photoStep.Rollback();
        treeStep.Rollback();
        tableFailure("DEL", m_control);
        return 0;
    }
    // The copied folder may lie in the deleted branch, so the copy is dropped after every
    // deletion.
    ClearCopiedFolder();
    ForgetDeletedFolders(orders, ids, r.hItem);
    if (!photos.isEmpty()) mirrorRefiled(category, location, false);
    RefreshAllPhotoCounts();
    return 1;
}

int CCustomTreeMode::CopyFolder()
{
    const qint32 folder = SelectedFolderId();
    CSortTreeDocument* doc = Document();
    if (folder <= 0 || !doc || !m_map.Find(folder)) return 0;
    // Only the id is kept. The branch is looked up when pasting, so changes made to it in between
    // are part of the copy.
    doc->SetTreeClipboard(kCustomMode, folder);
    return 1;
}

// Adds a copy of source below target and repeats this for the children, each time with the new
// folder as target. Only the top folder can get another name; the children are called with an
// empty one and keep their text. Nothing is undone here, so the caller needs a savepoint around
// it.
int CCustomTreeMode::copyFolderTree(const FolderRef& target, QTreeWidgetItem* source, const QString& name)
{
    TreeFolderItem c;
    if (!source || !m_map.Lookup(idOf(source), c)) return DAO_FAILED;
    // Deeper folders are left out without an error, so the part of the branch that fits is still
    // copied.
    if (target.level >= 8) return DAO_OK;  // a branch never grows below level 8
    const int lt = target.level, lc = c.LevelCode;
    FolderRef copy;
    copy.level = lt + 1;
    copy.links.fill(-1);
    for (int k = 0; k <= lt; ++k) copy.links[size_t(k)] = target.links[size_t(k)];
    // The target's links fill the levels down to it and the source's own links continue below.
    // With the target at level 2 and the source at level 1, copy levels 3 to 8 take source levels
    // 1 to 6. With levels 0 and 3, copy levels 1 to 6 take source levels 3 to 8, and 7 and 8 stay
    // unlinked.
    for (int k = 0; k < qMin(8 - lt, 9 - lc); ++k) copy.links[size_t(lt + 1 + k)] = c.Property[size_t(lc + k)];
    CustomNodeRecord row;
    row.FolderNo = -1;
    row.ParentFolderNo = target.id;
    row.Name = name.isEmpty() ? source->text(0) : name;
    row.Attribute = c.Attribute;
    for (int k = 0; k < 9; ++k) row.Properties[size_t(k)] = copy.links[size_t(k)];
    row.Properties[9] = -1;
    if (const int rc = m_table->AddNode(&row); rc != DAO_OK) return rc;
    // The id exists only after AddNode, and the children need it as their parent.
    copy.id = row.FolderNo;
    for (int i = 0; i < source->childCount(); ++i)
        if (const int rc = copyFolderTree(copy, source->child(i), QString()); rc != DAO_OK) return rc;
    return DAO_OK;
}

// Checks that the layouts fit together, asks for a name or a confirmation, and then either merges
// the branch into a child of the same name or adds it as a new folder. All table changes share one
// savepoint, and both panes are rebuilt after it is released.
int CCustomTreeMode::PasteFolder(const std::function<int(const QString&, QString*)>& askName)
{
    CSortTreeDocument* doc = Document();
    const qint32 copied = doc ? doc->GetTreeClipboard(kCustomMode) : 0;
    FolderRef t;
    TreeFolderItem tr, c;
    // The root is refused as a target and a level 0 folder as a source, and a target at level 8
    // has no room below it.
    if (!m_table || !m_control || copied <= 0 || !folderRef(SelectedFolderId(), &t) || t.id <= 0 || !m_map.Lookup(t.id, tr) ||
        !m_map.Lookup(copied, c) || !c.hItem || t.level >= 8 || c.LevelCode <= 0)
        return 0;
    QWidget* window = m_control;
    // The copied folder's item must be the one linked below the target, and the links above the
    // target may not come back below it.
    if (t.links[size_t(t.level + 1)] != c.Property[size_t(c.LevelCode)]) {
        MessageBoxEx(QStringLiteral("フォルダの貼り付けを行う事が出来ません。\n\n貼り付けを行う為には、\n"
                                    "貼り付け先フォルダのひとつ下の段のXML連携項目と\nコピー元フォルダのXML連携項目を一致させて下さい。"),
                     MB_OK, QString(), window);
        return 0;
    }
    // Holds the links of levels 0 to the target's own level; a level 1 target with 19 and 18 gives
    // those two.
    const QList<qint32> above(t.links.begin(), t.links.begin() + t.level + 1);
    // Visits the whole branch because each folder has its own links, so a deeper one may use an
    // item that the copied folder itself does not.
    std::function<bool(QTreeWidgetItem*)> overlaps = [&](QTreeWidgetItem* item) {
        TreeFolderItem r;
        if (!m_map.Lookup(idOf(item), r)) return false;
        for (int k = qBound(0, r.LevelCode, 8); k < 9; ++k)
            if (above.contains(r.Property[size_t(k)])) return true;
        for (int i = 0; i < item->childCount(); ++i)
            if (overlaps(item->child(i))) return true;
        return false;
    };
    if (overlaps(c.hItem)) {
        MessageBoxEx(QStringLiteral("フォルダの貼り付けを行う事が出来ません。\n\n貼り付けを行う為には、\n"
                                    "貼り付け先フォルダとその上の段のXML連携項目と\nコピー元フォルダとその下の段のXML連携項目が\n"
                                    "重複しないようにして下さい。"),
                     MB_OK, QString(), window);
        return 0;
    }
    QString name;
    // The source already has its name under this parent, so the copy needs another one. Cancelling
    // the question leaves everything unchanged.
    if (t.id == c.ParentFolderNo) {
        MessageBoxEx(QStringLiteral("コピー元の親フォルダと貼り付け先のフォルダが同一です。\n新しいフォルダの名称を入力してください。"),
                     MB_OK | MB_ICONINFORMATION, QString(), window);
        if (!askName || !askName(c.hItem->text(0), &name)) return 0;
    } else if (MessageBoxEx(QStringLiteral("「%1」の下に\n「%2」以下のフォルダをコピーします。\n\nフォルダの中にある写真はコピーされません。\n\nよろしいですか？")
                                .arg(tr.hItem->text(0), c.hItem->text(0)),
                            MB_YESNO | MB_ICONQUESTION, QString(), window) != IDYES) {
        return 0;
    }
    CWaitCursor wait;
    CDaoSavepoint step(m_table->GetDatabase());
    int rc = DAO_OK;
    CustomNodeRecord existing;
    // A name that was asked for skips the search for a child to merge into, so the copy then
    // always becomes a folder of its own.
    const int found = name.isEmpty() ? m_table->FindChild(kCustomTreeFile, t.id, c.hItem->text(0), &existing) : DAO_FAILED;
    if (found == DAO_OK) {
        // A child of that name takes the copied branch in: one path per leaf below the copy.
        FolderRef e;
        e.id = existing.FolderNo;
        e.level = t.level + 1;
        // The merge follows the existing child's links, so the added folders fit the layout
        // already in place there.
        for (int k = 0; k < 9; ++k) e.links[size_t(k)] = existing.Properties[size_t(k)];
        QList<CustomPathValues> leaves;
        CustomPathValues walk;
        collectLeafPaths(m_map, c.hItem, &walk, &leaves);
        for (qsizetype i = 0; rc == DAO_OK && i < leaves.size(); ++i) {
            qint32 ignored = 0;
            // Starts one level below the merged folder, so the copied folder's own value is not
            // used again. Folders already present are entered and only missing ones are added. The
            // tree is rebuilt in any case, so no created flag is needed.
            rc = findOrCreateFolderPath(e, leaves[i], 0, &ignored, nullptr);
        }
    } else if (found == DAO_FAILED) {
        rc = copyFolderTree(t, c.hItem, name);
    } else {
        rc = found;
    }
    // Stores the target as expanded, so the pasted folder is visible once the tree is rebuilt.
    if (rc == DAO_OK) rc = m_table->SetAttribute(1, {t.id});
    if (rc != DAO_OK || step.Release() != 0) {
        step.Rollback();
        tableFailure("CopyFolderTree", window);
        return 0;
    }
    if (TreeFolderItem* r = m_map.Find(t.id)) r->Attribute = 1;
    m_control->RebuildKeepingView(m_mode);
    m_control->MirrorToOtherPane(m_mode, UM_TREEMIRRORREFILED, 0, m_mode);
    // The copy is used up by a successful paste; after a refusal or failure it stays available for
    // another try.
    ClearCopiedFolder();
    return 1;
}
