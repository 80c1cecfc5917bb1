// Filing photos in the custom tree: drops on a folder, 未仕分け, the root or ゴミ箱, and the
// distribution of photos into the folders their own values name (creating missing folders).
// Filing writes the folder path into the photos' values, so the classification and location
// trees follow when one of their items is written.
#include "customtreemode.h"

#include "daoresult.h"
#include "daosavepoint.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "photofoldermatch.h"
#include "photoitemupdater.h"
#include "sorttreedocument.h"
#include "treecustomtable.h"
#include "treenodelookup.h"
#include "treepanemessages.h"

#include <QTreeWidgetItem>

namespace {
// These are the ids the category tree uses for its five levels, so writing one of them means that
// tree has to be refiled too.
bool isCategoryItem(qint32 item) { return item == 19 || item == 18 || item == 1 || item == 2 || item == 3; }
constexpr qint32 kLocationItem = 5;
}  // namespace

// Negative ids and folders missing from the map are refused, so a caller that wants 未仕分け has to
// ask for the root instead.
bool CCustomTreeMode::folderRef(qint32 folder, FolderRef* ref) const
{
    TreeFolderItem r;
    if (folder < 0 || !m_map.Lookup(folder, r)) return false;
    ref->id = folder;
    // Level -1 for the root lets callers use level + 1 for the first level below any folder, which
    // gives 0 here.
    ref->level = folder == kRootFolder ? -1 : r.LevelCode;
    ref->links = r.Property;
    return true;
}

// Climbs from the item and keys each folder's text by the item linked at its level. The result is
// the set of values a photo must carry to belong in that folder. The flags are optional and tell
// whether the path touches a category or location item.
void CCustomTreeMode::CollectPathValues(QTreeWidgetItem* item, CustomPathValues* values, bool* category, bool* location) const
{
    values->clear();
    if (category) *category = false;
    if (location) *location = false;
    for (; item; item = item->parent()) {
        TreeFolderItem r;
        const qint32 id = item->data(0, Qt::UserRole).toInt();
        // The root and the special folders carry no value, so the climb ends at the first id that
        // is not positive.
        if (id <= 0 || !m_map.Lookup(id, r)) break;
        const qint32 link = r.Property[size_t(qBound(0, r.LevelCode, 8))];
        values->insert(link, item->text(0));
        if (category && isCategoryItem(link)) *category = true;
        if (location && link == kLocationItem) *location = true;
    }
}

// Goes down one level at a time from start, taking the photo value for the linked item as the name
// of the child to enter or add. With links 19, 18, 1 and values 19 = "A" and 18 = "B", a start at
// the root ends in folder B below A. *folder holds the deepest folder reached, and 未仕分け when the
// root's first value is missing.
int CCustomTreeMode::findOrCreateFolderPath(const FolderRef& start, const CustomPathValues& values, qint32 attribute,
                                            qint32* folder, bool* created)
{
    *folder = start.id == kRootFolder ? kUnsortedFolder : start.id;
    if (start.level >= 8) return DAO_OK;
    qint32 current = start.id;
    CustomLevelLinks links = start.links;
    for (int level = start.level + 1; level <= 8; ++level) {
        const qint32 item = links[size_t(level)];
        const auto value = values.constFind(item);
        // A level without a link or value is a normal end, not a failure. Values for deeper levels
        // are then ignored, because a folder cannot skip a level.
        if (item < 0 || value == values.constEnd() || value->isEmpty()) return DAO_OK;
        CustomNodeRecord row;
        const int found = m_table->FindChild(QString::fromLatin1(CTreeCustomTable::kFileName), current, *value, &row);
        // DAO_FAILED here means that no child has this name, which is the case for adding one.
        // Other codes are real failures and stop the walk.
        if (found == DAO_FAILED) {
            // A new folder takes the link layout of the folder above it.
            row = CustomNodeRecord{};
            row.FolderNo = -1;
            row.ParentFolderNo = current;
            row.Name = *value;
            row.Attribute = attribute;
            for (int k = 0; k < 9; ++k) row.Properties[size_t(k)] = links[size_t(k)];
            row.Properties[9] = -1;
            if (const int rc = m_table->AddNode(&row); rc != DAO_OK) return rc;
            // Set to true but never cleared here, so a caller can pass the same flag through many
            // calls and learn whether any of them added a folder.
            if (created) *created = true;
        } else if (found != DAO_OK) {
            return found;
        } else {
            // An existing folder may have its own links for the levels below, so these replace the
            // ones carried down from above.
            for (int k = 0; k < 9; ++k) links[size_t(k)] = row.Properties[size_t(k)];
        }
        // After AddNode the record carries the new folder's id in place of the -1, so found and
        // added folders continue the same way.
        current = row.FolderNo;
        *folder = current;
    }
    return DAO_OK;
}

// Reads the photos' values back from the database, so values that should steal into the folder
// choice must be written before the call. A failure can leave earlier groups moved and folders
// added; the callers' savepoints undo that.
int CCustomTreeMode::distributePhotos(const FolderRef& start, const QList<qint32>& ids, bool* created)
{
    if (ids.isEmpty()) return DAO_OK;
    CPhotoItemUpdater reader;
    reader.AttachDatabase(m_photos->GetDatabase());
    QList<TreeItemTexts> texts;
    if (const int rc = reader.ReadItemTexts(&ids, &texts); rc != DAO_OK) return rc;
    // Photos with the same nine values go to the same folder: one lookup per group. The lengths
    // in front keep "A,B" in one item apart from "A" and "B" in two.
    QMap<QString, QList<qint32>> groups;
    QMap<QString, CustomPathValues> groupValues;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        QString key;
        for (const QString& t : texts[i]) key += QString::number(t.size()) + u',';
        for (const QString& t : texts[i]) key += t + u',';
        if (!groups.contains(key)) {
            CustomPathValues values;
            // Empty values are left out, so the folder path ends at the first linked item the
            // photo has no text for.
            for (int k = 0; k < 9; ++k)
                if (!texts[i][size_t(k)].isEmpty()) values.insert(kCustomLinkItems[size_t(k)], texts[i][size_t(k)]);
            groupValues.insert(key, values);
        }
        groups[key].append(ids[i]);
    }
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        qint32 folder = kUnsortedFolder;
        if (const int rc = findOrCreateFolderPath(start, groupValues.value(it.key()), 1, &folder, created); rc != DAO_OK) return rc;
        if (const int rc = m_photos->MovePhotosToCustomFolderEnd(it.value(), folder, 0); rc != DAO_OK) return rc;
    }
    return DAO_OK;
}

// Brings the other trees in line with values already written to the photos, each tree only when
// its flag is set. It reads those values back from the database, so it has to run after the writes
// and inside the caller's savepoints.
int CCustomTreeMode::refileOtherTrees(const QList<qint32>& ids, bool category, bool location, bool date)
{
    if (ids.isEmpty() || (!category && !location && !date)) return DAO_OK;
    const QString folder = Document() ? Document()->GetAlbumFolder() : QString();
    CPhotoItemUpdater photos;
    photos.AttachDatabase(m_photos->GetDatabase());
    CTreeNodeLookup lookup(1, folder);
    if (category) {
        QList<ClassificationTexts> names;
        if (const int rc = photos.ReadClassifications(&ids, &names, 1); rc != DAO_OK) return rc;
        QMap<QStringList, QList<qint32>> groups;
        // Photos with the same five names share one node lookup and one move.
        for (qsizetype i = 0; i < ids.size(); ++i) groups[QStringList(names[i].begin(), names[i].end())].append(ids[i]);
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            QString path[5];
            for (int k = 0; k < 5; ++k) path[k] = it.key()[k];
            qint32 nodes[5] = {-1, -1, -1, -1, -1};
            qint32 target = kUnsortedFolder;
            // Without a first-level name there is no folder to look for, and the photos go to
            // 未仕分け.
            if (!path[0].isEmpty()) {
                if (lookup.FindCategoryNode(path, nodes) != 1) return DAO_FAILED;
                // The target is the deepest named level before the first gap: "A", "B" and three
                // empty names give nodes[1].
                for (int k = 0; k < 5 && !path[k].isEmpty(); ++k) target = nodes[k];
            }
            if (const int rc = photos.MovePhotosToFolderEnd(it.value(), target); rc != DAO_OK) return rc;
        }
    }
    if (location) {
        CPhotoFolderMatch points;
        points.AttachDatabase(m_photos->GetDatabase());
        QList<QString> names;
        if (const int rc = photos.ReadItemValueTexts(&ids, &names); rc != DAO_OK) return rc;
        // Grouped by the item's text, so each distinct text is looked up once for all its photos.
        QMap<QString, QList<qint32>> groups;
        for (qsizetype i = 0; i < ids.size(); ++i) groups[names[i]].append(ids[i]);
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            qint32 point = kUnsortedFolder;
            if (!lookup.FindPhotoPoint(it.key(), &point)) return DAO_FAILED;
            if (const int rc = points.SetPositionFolder(it.value(), point); rc != DAO_OK) return rc;
        }
    }
    if (date) {
        if (const int rc = photos.AssignDateValue(QString(), &ids, 0, 1); rc != DAO_OK) return rc;
    }
    return DAO_OK;
}

// Asks the other pane to reload the trees that were refiled. The callers send this after releasing
// their savepoints, so the other pane does not read changes that may still be undone.
void CCustomTreeMode::mirrorRefiled(bool category, bool location, bool date) const
{
    if (!m_control) return;
    if (category) m_control->MirrorToOtherPane(kCategoryMode, UM_TREEMIRRORREFILED, 0, kCategoryMode);
    if (location) m_control->MirrorToOtherPane(kPointMode, UM_TREEMIRRORREFILED, 0, kPointMode);
    if (date) m_control->MirrorToOtherPane(kDateMode, UM_TREEMIRRORREFILED, 0, kDateMode);
}

// Files the photos in one of two ways: stored in the target itself (mode 0), or given the target's
// path values and distributed to the folders below by their own values (mode 1). Folder and photo
// changes stay under savepoints until the other trees have been refiled too. Returns 1 as well
// when the question about the mode is cancelled.
int CCustomTreeMode::DropPhotos(QTreeWidgetItem* target, const QString& photoIds)
{
    if (!target || !m_photos || !m_table) return 0;
    const QList<qint32> ids = SplitPhotoIds(photoIds);
    if (ids.isEmpty()) return 0;
    qint32 folder = target->data(0, Qt::UserRole).toInt();
    CDaoSavepoint treeStep(m_table->GetDatabase());
    CDaoSavepoint photoStep(m_photos->GetDatabase());
    // Undoes the two savepoints in the reverse order of their opening, then recounts so that the
    // shown numbers match the restored data.
    auto failed = [&](int) {
        photoStep.Rollback();
        treeStep.Rollback();
        MessageBoxEx(QStringLiteral("データベース更新処理に失敗しました(DropPhotos)"), MB_OK | MB_ICONERROR, QString(), m_control);
        RefreshAllPhotoCounts();
        return 0;
    };
    // The trash has no path values and no levels below it, so this branch ends before the mode is
    // chosen.
    if (folder == kTrashFolder) {
        if (const int rc = m_photos->MovePhotosToCustomFolderEnd(ids, kTrashFolder, 0); rc != DAO_OK) return failed(rc);
        if (const int rc = m_photos->AssignCustomFolder(kTrashFolder, {}, &ids); rc != DAO_OK) return failed(rc);
        photoStep.Release();
        treeStep.Release();
        RefreshFolderPhotoCount(kTrashFolder, 1);
        RefreshAllPhotoCounts();
        return 1;
    }
    if (folder == kRootFolder) folder = kUnsortedFolder;
    FolderRef ref;
    // 未仕分け borrows the root's level -1 and links, which makes the clearing loop below start at
    // level 0.
    if (!folderRef(folder == kUnsortedFolder ? kRootFolder : folder, &ref)) return 0;
    const CSortTreeDocument* doc = Document();
    const bool fromTrash = doc && doc->GetDragSourceFolder() == kTrashFolder;
    int mode = 0;
    // The choice exists only for a real folder with a linked level below it; otherwise there is
    // nowhere to distribute to and the photos are stored in place.
    if (folder > 0 && ref.level < 8 && ref.links[size_t(ref.level + 1)] > 0) {
        mode = doc ? doc->GetCustomPhotoMoveMode() : 0;
        if (mode != 0 && mode != 1) {
            int answer = 0;
            // Nothing has been written yet, so leaving here changes neither database.
            if (!m_askMove || !m_askMove(ref.level, ref.links, &answer)) return 1;
            mode = answer == 1 ? 1 : 0;
        }
    }
    CustomPathValues values;
    bool category = false, location = false, created = false;
    if (folder > 0) CollectPathValues(target, &values, &category, &location);
    if (mode == 1) {
        CPhotoItemUpdater writer;
        writer.AttachDatabase(m_photos->GetDatabase());
        if (!values.isEmpty())
            if (const int rc = writer.SetItemValuesForPhotos(values, &ids); rc != DAO_OK) return failed(rc);
        // The path values are written just before this because the distribution reads each photo's
        // values back from the database.
        if (const int rc = distributePhotos(ref, ids, &created); rc != DAO_OK) return failed(rc);
    } else {
        // Stored here: the values of the linked levels below are emptied (from level 0 for
        // 未仕分け).
        for (int level = ref.level + 1; level <= 8 && ref.links[size_t(level)] != -1; ++level) {
            const qint32 item = ref.links[size_t(level)];
            // Dropping on a level 1 folder with links 19, 18, 1 keeps the path values for 19 and
            // 18 and adds an empty one for 1, so the photo no longer names a folder further down.
            values.insert(item, QString());
            // Emptying an item changes the photo as much as filling it, so the tree that depends
            // on it has to follow.
            category = category || isCategoryItem(item);
            location = location || item == kLocationItem;
        }
        if (const int rc = m_photos->MovePhotosToCustomFolderEnd(ids, folder, 0); rc != DAO_OK) return failed(rc);
        if (const int rc = m_photos->AssignCustomFolder(folder, values, &ids); rc != DAO_OK) return failed(rc);
    }
    // Photos from the trash are refiled in all three other trees, even when no category or
    // location item was written.
    if (const int rc = refileOtherTrees(ids, category || fromTrash, location || fromTrash, fromTrash); rc != DAO_OK) return failed(rc);
    if (photoStep.Release() != 0 || treeStep.Release() != 0) return failed(DAO_FAILED);
    // New folders need a rebuilt tree in both panes; when no folder was added the items already
    // exist and the recounts below are enough.
    if (created && m_control) {
        m_control->RebuildKeepingView(m_mode);
        m_control->MirrorToOtherPane(m_mode, UM_TREEMIRRORREFILED, 0, m_mode);
    }
    mirrorRefiled(category || fromTrash, location || fromTrash, fromTrash);
    RefreshFolderPhotoCount(folder, 1);
    RefreshAllPhotoCounts();
    return 1;
}
