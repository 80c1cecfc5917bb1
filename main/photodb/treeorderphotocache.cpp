/*
 * Builds a flat photo list in two stages: a table of folders is first turned into a list of folder
 * numbers in display order, then fill() visits those folders in that order and appends their
 * photos to m_cache. The two trees are flattened by inserting children behind their parents, while
 * the locations are taken as sorted. Access by position reads only the cache, so a build has to
 * come first. Collecting the category names uses the same tree walk but leaves the cache alone.
 */
#include "treeorderphotocache.h"

#include "folderdatabase.h"
#include "photofolderlisting.h"
#include "photopointtable.h"
#include "treecategorytable.h"
#include "treecustomtable.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

const QString kOrderPhotoFile = QStringLiteral("Photo.mdb");
const QString kOrderCategoryFile = QString::fromLatin1(CTreeCategoryTable::kFileName);
const QString kOrderCustomFile = QString::fromLatin1(CTreeCustomTable::kFileName);
const QString kPointFile = QString::fromLatin1(CPhotoPointTable::kFileName);

// The classification tree's folders depth first: the rows come level by level, parents before
// their children, so each child goes behind its parent and its earlier siblings. A folder whose
// parent is not in the order (or that cannot be read) is left out. 0; 1 the tree could not be
// read; 25 the file could not be had.
int categoryOrder(const QString& folder, QList<qint32>* order, QHash<qint32, CategoryNodeRecord>* nodes)
{
    CTreeCategoryTable tree;
    if (AttachFolderDatabase(tree, folder, kOrderCategoryFile, true) != DAO_OK) return DAO_OPEN_FAILED;
    if (tree.OpenAll(kOrderCategoryFile, dbOpenSnapshot, dbReadOnly) != DAO_OK) {
        tree.CloseDatabase();
        return DAO_FAILED;
    }
    // Children of one parent must come one after another: sibling counts within the current run
    // and starts again at 0 when the parent changes.
    qint32 lastParent = 0;
    int sibling = 0;
    for (int rc = tree.GetRecordCount() > 0 ? tree.MoveFirst() : DAO_EOF; rc == DAO_OK; rc = tree.MoveNext()) {
        CategoryNodeRecord r;
        if (tree.ReadNode(&r) != DAO_OK) continue;
        // Stored before the parent is checked, so nodes also holds rows that the order leaves out,
        // and every folder in the order has its record here.
        if (nodes) nodes->insert(r.FolderNo, r);
        if (r.LevelCode == 0) {
            order->append(r.FolderNo);
            continue;
        }
        if (r.ParentFolderNo != lastParent) {
            lastParent = r.ParentFolderNo;
            sibling = 0;
        }
        const qsizetype parent = order->indexOf(r.ParentFolderNo);
        if (parent < 0) continue;
        // With the order 1, 2 and the children 5 and 6 of folder 1, 5 goes to index 1 and 6 to
        // index 2, giving 1, 5, 6, 2. A child 9 of 5 then goes to index 2, between 5 and 6. This
        // works because siblings are placed before any of their own children.
        order->insert(qMin(parent + sibling + 1, order->size()), r.FolderNo);
        ++sibling;
    }
    tree.CloseRecordset(1);
    return DAO_OK;
}

}  // namespace

int CTreeOrderPhotoCache::fill(Tree tree, const QList<qint32>& order)
{
    CPhotoFolderListing photos;
    if (AttachFolderDatabase(photos, m_folder, kOrderPhotoFile, true) != DAO_OK) return DAO_OPEN_FAILED;
    const int counted = tree == Tree::Category ? photos.OpenCategoryFolderCounts()
                        : tree == Tree::Custom ? photos.OpenCustomFolderCounts()
                                               : photos.OpenPositionFolderCounts();
    if (counted != DAO_OK) {
        photos.CloseDatabase();
        return DAO_FAILED;
    }
    // Folders with at least one counted photo; the others are passed over below without a query of
    // their own.
    QSet<qint32> withPhotos;
    for (int rc = photos.GetRecordCount() > 0 ? photos.MoveFirst() : DAO_EOF; rc == DAO_OK; rc = photos.MoveNext()) {
        qint32 f = 0, count = 0;
        const int read = tree == Tree::Category ? photos.GetCategoryFolderCount(&f, &count)
                         : tree == Tree::Custom ? photos.GetCustomFolderCount(&f, &count)
                                                : photos.GetPositionFolderCount(&f, &count);
        if (read == DAO_OK && count > 0) withPhotos.insert(f);
    }
    // The same object opens a recordset for each folder below, so the counts are closed first.
    photos.CloseRecordset(0);
    // The custom tree leaves the cache as it was when none of its folders holds a photo.
    if (tree == Tree::Custom && std::none_of(order.begin(), order.end(), [&](qint32 f) { return withPhotos.contains(f); })) {
        photos.CloseDatabase();
        return DAO_FAILED;
    }

    // The old entries go only now, after the checks that can still fail. From here on a folder
    // that cannot be opened or read is passed over and the result stays 0.
    m_cache.clear();
    for (qint32 f : order) {
        if (!withPhotos.contains(f)) continue;
        // Locations are read row by row because their entries carry three folder numbers of the
        // photo. The other trees read a folder as a whole and store f as Folder, with 0 for the
        // date and location folders.
        if (tree == Tree::Location) {
            if (photos.OpenPositionFolderPhotos(f) != DAO_OK) continue;
            for (int rc = photos.GetRecordCount() > 0 ? photos.MoveFirst() : DAO_EOF; rc == DAO_OK; rc = photos.MoveNext()) {
                PhotoRow row;
                if (photos.ReadPhotoRow(&row) != DAO_OK || row.PhotoFileName.isEmpty()) continue;
                m_cache.append({row.PhotoID, row.PhotoFileName, row.DeliverItemPhoto, row.FolderIDAssort, row.FolderIDDate,
                                row.FolderIDPosition});
            }
            photos.CloseRecordset(0);
            continue;
        }
        const bool category = tree == Tree::Category;
        if ((category ? photos.OpenCategoryFolderPhotos(f) : photos.OpenCustomFolderPhotos(f)) != DAO_OK) continue;
        // Sized from the open recordset, so this has to come before the recordset is closed.
        QList<PhotoListRecord> records(photos.GetRecordCount());
        const int rc = category ? photos.ReadFolderInOrder(&records) : photos.ReadFolderInCustomOrder(&records);
        photos.CloseRecordset(0);
        if (rc != DAO_OK) continue;
        for (const PhotoListRecord& r : records)
            if (!r.PhotoFileName.isEmpty()) m_cache.append({r.PhotoID, r.PhotoFileName, r.DeliverItemPhoto, f, 0, 0});
    }
    photos.CloseDatabase();
    return DAO_OK;
}

int CTreeOrderPhotoCache::CachePhotosInCategoryOrder()
{
    QList<qint32> order;
    if (const int rc = categoryOrder(m_folder, &order, nullptr); rc != DAO_OK) return rc;
    // Added here and not in categoryOrder, because ReadCategoryTreeNames uses the same walk and
    // these two have no tree row to take a name from.
    order << -1 << -2;
    return fill(Tree::Category, order);
}

int CTreeOrderPhotoCache::CachePhotosInLocationOrder()
{
    CPhotoPointTable points;
    if (AttachFolderDatabase(points, m_folder, kPointFile, true) != DAO_OK) return DAO_OPEN_FAILED;
    if (points.OpenPointsSorted(dbOpenSnapshot, dbReadOnly) != DAO_OK) {
        points.CloseDatabase();
        return DAO_FAILED;
    }
    // Locations have no nesting, so the sorted rows already are the order; a row that cannot be
    // read is left out.
    QList<qint32> order;
    for (int rc = points.GetRecordCount() > 0 ? points.MoveFirst() : DAO_EOF; rc == DAO_OK; rc = points.MoveNext()) {
        CategoryNodeRecord r;
        if (points.ReadPoint(&r) == DAO_OK) order << r.FolderNo;
    }
    points.CloseRecordset(1);
    order << -1 << -2;
    return fill(Tree::Location, order);
}

int CTreeOrderPhotoCache::CachePhotosInCustomOrder()
{
    CTreeCustomTable tree;
    if (AttachFolderDatabase(tree, m_folder, kOrderCustomFile, true) != DAO_OK) return DAO_OPEN_FAILED;
    QList<qint32> order;
    // Each pass fetches the children of the whole previous level at once. Their numbers become the
    // parents of the next pass, and a level without children ends the loop.
    QList<qint32> parents = {0};
    int levelCode = DAO_OK;
    for (int level = 0; level < 9 && !parents.isEmpty(); ++level) {
        QList<CustomNodeRecord> children;
        if (const int rc = tree.OpenSubtree(&parents, &children); rc != DAO_OK) {
            // Without the first level there is nothing to order. Further down, the levels read so
            // far are still used and the code is kept for the return.
            if (level == 0) {
                tree.CloseDatabase();
                return DAO_FAILED;
            }
            levelCode = rc;
            break;
        }
        parents.clear();
        qint32 previousParent = 0;
        qsizetype insertAt = -1;
        for (const CustomNodeRecord& c : children) {
            parents << c.FolderNo;
            if (level == 0) {
                order << c.FolderNo;
                continue;
            }
            // insertAt is looked up when the parent changes and then moves on by one per sibling.
            // For the order 1, 2 and the children 5 and 6 of node 1 it is 1, then 2, giving 1, 5,
            // 6, 2. Siblings must be adjacent in children: coming back to an earlier parent would
            // place the rest before those already inserted.
            if (insertAt < 0 || c.ParentFolderNo != previousParent) {
                previousParent = c.ParentFolderNo;
                const qsizetype at = order.indexOf(c.ParentFolderNo);
                // A node whose parent is not in the order goes to the end, unlike in the category
                // tree, where it is dropped.
                insertAt = at < 0 ? order.size() : at + 1;
            }
            order.insert(qMin(insertAt, order.size()), c.FolderNo);
            ++insertAt;
        }
    }
    tree.CloseDatabase();
    order << -1 << -2;
    const int rc = fill(Tree::Custom, order);
    // A failure of fill outranks the code of a deeper level, since only a successful fill means
    // the cache was rebuilt.
    return rc != DAO_OK ? rc : levelCode;
}

int CTreeOrderPhotoCache::GetCachedPhotoAt(int n, QString* photoIdText, QString* fileName, int* delivered, qint32* folder,
                                           qint32* dateFolder, qint32* locationFolder) const
{
    // Positions run from 1 to the size, so n = 1 reads index 0. Out of range, no output is
    // touched.
    if (n <= 0 || n > m_cache.size()) return DAO_NULL_ARGUMENT;
    const PhotoEntry& e = m_cache[n - 1];
    if (photoIdText) *photoIdText = QString::number(e.PhotoID);
    if (fileName) {
        fileName->clear();
        if (!e.FileName.isEmpty()) *fileName = e.FileName;
    }
    // The stored flag is inverted: 0 in the row gives 1 here, any other value gives 0.
    if (delivered) *delivered = e.DeliverItemPhoto == 0 ? 1 : 0;
    if (folder) *folder = e.Folder;
    if (dateFolder) *dateFolder = e.DateFolder;
    if (locationFolder) *locationFolder = e.LocationFolder;
    return DAO_OK;
}

int CTreeOrderPhotoCache::ClearPhotoCache()
{
    m_cache.clear();
    return DAO_OK;
}

int CTreeOrderPhotoCache::ReadCategoryTreeNames(std::array<QStringList, 5>* names)
{
    if (!names) return DAO_NULL_ARGUMENT;
    QList<qint32> order;
    QHash<qint32, CategoryNodeRecord> nodes;
    if (const int rc = categoryOrder(m_folder, &order, &nodes); rc != DAO_OK) return rc;
    if (order.isEmpty()) return DAO_FAILED;
    for (qint32 f : order) {
        const CategoryNodeRecord& r = nodes[f];
        // The level indexes the array of five, so a row with a level outside 0 to 4 must not get
        // past this point.
        if (r.LevelCode < 0 || r.LevelCode > 4) continue;
        QStringList& list = (*names)[r.LevelCode];
        // Two folders of the same name under different parents give one entry. Names the caller
        // already had in the list count too, as it is not cleared.
        if (!list.contains(r.Name)) list << r.Name;
    }
    return DAO_OK;
}
