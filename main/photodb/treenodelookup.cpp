/*
 * Resolves names to node numbers and stores a new row wherever the search finds none. The search
 * methods get their database through pool(), attach it to a table object on the stack and hand
 * numbers back through out parameters. In the two trees the number met at one level is the parent
 * for the next, so levels are handled strictly from the top. Rows added before a later failure are
 * not taken back here.
 */
#include "treenodelookup.h"

#include "daodatabasepool.h"
#include "photopointtable.h"
#include "treecategorytable.h"
#include "treecustomtable.h"

CTreeNodeLookup::CTreeNodeLookup(qint32 attribute, const QString& albumFolder, CDaoDatabasePool* pool)
    : m_attribute(attribute), m_folder(albumFolder), m_pool(pool)
{
    // "D:/Album" becomes "D:/Album/", so a file name can be joined on directly; an empty folder
    // stays empty, because a lone slash would mean the root.
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/'))) m_folder += QLatin1Char('/');
}

// Decided at each use, so the application's pool need not exist yet when the lookup is
// constructed. Callers test the result for null.
CDaoDatabasePool* CTreeNodeLookup::pool() const { return m_pool ? m_pool : GetApplicationDatabasePool(); }

int CTreeNodeLookup::FindCategoryNode(const QString (&names)[5], qint32 (&folderNos)[5], qint32* added,
                                      QList<CategoryNodeRecord>* addedNodes)
{
    CDaoDatabasePool* p = pool();
    CDaoDatabase* database = p ? p->GetDatabase(m_folder + QLatin1String(CTreeCategoryTable::kFileName)) : nullptr;
    if (!database) return 0;
    CTreeCategoryTable table;
    table.SetFolder(m_folder);
    table.AttachDatabase(database);
    const QString file = QString::fromLatin1(CTreeCategoryTable::kFileName);

    // The top level is searched and added under parent 0. With the names A, B and then an empty
    // one, A found as 3 makes 3 the parent for B, B is stored if it is absent, and slots 2 to 4
    // stay as the caller left them.
    qint32 parent = 0;
    int resolved = 0;
    for (int level = 0; level < 5; ++level) {
        if (names[level].isEmpty()) break;
        qint32 number = 0;
        const int found = table.FindNode(file, level, parent, names[level], &number);
        if (found == DAO_OK) {
            resolved = 1;
        } else if (found != DAO_FAILED) {
            return 0;  // the table could not be read: no folder, and nothing added on a guess
        } else {
            CategoryNodeRecord node;
            node.LevelCode = level;
            node.ParentFolderNo = parent;
            node.ViewOder = -1;
            node.Name = names[level];
            node.Attribute = m_attribute;
            if (table.AddNode(&node) != DAO_OK) return 0;
            if (addedNodes) addedNodes->append(node);
            if (added) *added = 1;
            // AddNode works on the record through a pointer; the number it leaves there fills the
            // slot and becomes the next level's parent.
            number = node.FolderNo;
            resolved = 1;
        }
        folderNos[level] = number;
        parent = number;
    }
    return resolved;
}

bool CTreeNodeLookup::FindPhotoPoint(const QString& name, qint32* id, qint32* added, CategoryNodeRecord* addedNode)
{
    if (!id) return false;
    if (name.isEmpty()) {
        *id = -1;
        return true;
    }
    CDaoDatabasePool* p = pool();
    CDaoDatabase* database = p ? p->GetDatabase(m_folder + QLatin1String(CPhotoPointTable::kFileName)) : nullptr;
    if (!database) return false;
    CPhotoPointTable table;
    table.SetFolder(m_folder);
    table.AttachDatabase(database);
    qint32 found = 0;
    if (table.FindByName(name, &found) == DAO_OK) {
        *id = found;
        return true;
    }
    CategoryNodeRecord point;
    point.Name = name;
    point.ViewOder = -1;
    point.Attribute = m_attribute;
    // id is written only on success, so a failed add leaves the caller's value alone.
    if (table.AddPoint(&point) != DAO_OK) return false;
    if (added) *added = 1;
    if (addedNode) *addedNode = point;
    *id = point.FolderNo;
    return true;
}

int CTreeNodeLookup::FindCustomNode(const QMap<qint32, QString>& values, CustomNodePath* path, qint32* added,
                                    QList<CustomNodeRecord>* addedNodes)
{
    if (!path) return 0;
    CDaoDatabasePool* p = pool();
    CDaoDatabase* database = p ? p->GetDatabase(m_folder + QLatin1String(CTreeCustomTable::kFileName)) : nullptr;
    if (!database) return 0;
    qint32 addedAny = 0;
    // Leaving through here lets added report rows stored at upper levels even when a deeper one
    // fails.
    const auto finish = [&](int result) {
        if (added) *added = addedAny;
        return result;
    };
    CTreeCustomTable table;
    table.SetFolder(m_folder);
    table.AttachDatabase(database);
    const QString file = QString::fromLatin1(CTreeCustomTable::kFileName);

    CustomNodeRecord root;
    root.FolderNo = 0;
    if (table.OpenNode(file, &root) != DAO_OK) return finish(0);
    std::array<qint32, 10> properties = root.Properties;
    qint32 item = properties[0];
    *path = CustomNodePath{};
    // The path then keeps its defaults. deepestLevel is 0 here as it is for a one-level path, so
    // only levels[0], still -1, -1, tells the two apart.
    if (!values.contains(item)) return finish(1);

    qint32 parent = 0;
    bool adding = false;
    for (int level = 0; level < 10; ++level) {
        const QString& value = values.value(item);
        CustomNodeRecord node;
        // Once a node has been added, the search is skipped for the rest of the path: a new node
        // has no children yet.
        if (!adding && table.FindChild(file, parent, value, &node) == DAO_OK) {
            properties = node.Properties;
        } else {
            adding = true;
            node = CustomNodeRecord{};
            node.FolderNo = -1;
            node.ViewOder = -1;
            node.ParentFolderNo = parent;
            node.Name = value;
            node.Attribute = m_attribute;
            // A new node takes over the item list of its parent (the root's at level 0), so the
            // levels below it go on with the same items.
            node.Properties = properties;
            if (table.AddNode(&node) != DAO_OK) return finish(0);
            if (addedNodes) addedNodes->append(node);
            addedAny = 1;
        }
        path->levels[level] = {node.FolderNo, item};
        // With Properties 4, 7, -1 the levels use items 4 and 7 and the path ends at level 1;
        // without a value for 7 it ends at level 0. At level 9 the -1 avoids reading an eleventh
        // property.
        const qint32 next = level + 1 < 10 ? properties[level + 1] : -1;
        if (next == -1 || !values.contains(next)) {
            path->deepestLevel = level;
            return finish(1);
        }
        item = next;
        parent = node.FolderNo;
    }
    path->deepestLevel = 9;
    return finish(1);
}
