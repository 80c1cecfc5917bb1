/*
 * Replaces an album's custom folder tree with a given set of rows and files the album's photos
 * again in the new tree. ReadDefinition loads such rows from a database file and checks them
 * without touching the album. Rebuild then writes the rows with copyRows and moves the photos with
 * refilePhotos, in that order, because the photos' folders are looked up in the new tree. Both
 * steps run under one savepoint, so a false result from either undoes the whole change.
 */
#include "customtreerebuild.h"

#include "customlinkitems.h"
#include "daodatabasepool.h"
#include "daosavepoint.h"
#include "database.h"
#include "dberror.h"
#include "photodatabase.h"
#include "photoitemupdater.h"
#include "treecustomtable.h"
#include "treenodelookup.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>

namespace {

// File names are appended directly to the folder, so it has to end in a slash: "C:/Album" becomes
// "C:/Album/".
QString withSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

bool linkable(qint32 item)
{
    if (item == -1) return true;
    for (qint32 i : CCustomLinkItems::kItems)
        if (i == item) return true;
    return false;
}

}  // namespace

CCustomTreeRebuild::CCustomTreeRebuild(const QString& albumFolder) : m_folder(withSeparator(albumFolder)) {}

CCustomTreeRebuild::Result CCustomTreeRebuild::ReadDefinition(const QString& path, QList<CustomNodeRecord>* rows, QString* why)
{
    rows->clear();
    // Every failure goes through here, so the caller gets an empty list and never a partly read or
    // unchecked one.
    auto fail = [&](Result r, const QString& text) {
        rows->clear();
        if (why) *why = text;
        return r;
    };
    if (!QFileInfo(path).isFile()) return fail(DefinitionUnreadable, QStringLiteral("no such file"));
    CTreeCustomTable table;
    if (table.OpenDatabase(path, false, true) != DAO_OK) return fail(DefinitionUnreadable, QStringLiteral("not a database"));
    if (!table.TableExists(QString::fromLatin1(CTreeCustomTable::kTable))) return fail(DefinitionInvalid, QStringLiteral("no custom tree table"));
    if (table.OpenNodes(QString(), dbOpenSnapshot, dbReadOnly, QStringLiteral("SELECT * FROM TBL_PHOTO_MNG_TREE_CUSTOM;")) != DAO_OK)
        return fail(DefinitionUnreadable, QStringLiteral("the table cannot be read"));
    // DAO_EOF is the one good way out of the loop. An empty table starts with it and is refused
    // later for its missing root row, while a failed read or move leaves another code and is
    // reported as unreadable.
    int rc = table.GetRecordCount() > 0 ? table.MoveFirst() : DAO_EOF;
    for (; rc == DAO_OK; rc = table.MoveNext()) {
        CustomNodeRecord n;
        if ((rc = table.ReadNode(&n)) != DAO_OK) break;
        rows->append(n);
    }
    table.CloseRecordset(1);
    if (rc != DAO_EOF) return fail(DefinitionUnreadable, QStringLiteral("a row cannot be read"));
    int roots = 0;
    QHash<qint32, int> numbers;
    for (const CustomNodeRecord& n : *rows) {
        // Folder numbers have to be unique because parents are referred to by number. This also
        // catches a second row 0, so the root count tested after the loop can only be 0 or 1.
        if (numbers.contains(n.FolderNo)) return fail(DefinitionInvalid, QStringLiteral("folder %1 twice").arg(n.FolderNo));
        numbers.insert(n.FolderNo, 1);
        if (n.FolderNo == 0) {
            if (n.ParentFolderNo != -10) return fail(DefinitionInvalid, QStringLiteral("root row"));
            ++roots;
        }
        for (int i = 0; i < 9; ++i)
            if (!linkable(n.Properties[i])) return fail(DefinitionInvalid, QStringLiteral("item %1 cannot be linked").arg(n.Properties[i]));
    }
    if (roots != 1) return fail(DefinitionInvalid, QStringLiteral("no root row"));
    // Parents are checked in a second loop because a child's row may come before its parent's; by
    // now all the numbers are known.
    for (const CustomNodeRecord& n : *rows)
        if (n.FolderNo != 0 && !numbers.contains(n.ParentFolderNo))
            return fail(DefinitionInvalid, QStringLiteral("folder %1 without parent").arg(n.FolderNo));
    return Done;
}

bool CCustomTreeRebuild::copyRows(const QList<CustomNodeRecord>& rows)
{
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    CDaoDatabase* tree = pool ? pool->GetDatabase(m_folder + QString::fromLatin1(CTreeCustomTable::kFileName)) : nullptr;
    if (!tree) return false;
    CTreeCustomTable table;
    table.SetFolder(m_folder);
    table.AttachDatabase(tree);
    // The old rows go first, so the new ones can keep their folder numbers. From here on a false
    // return leaves the table incomplete, and it is Rebuild's rollback that restores it.
    if (table.Execute(QStringLiteral("DELETE * FROM TBL_PHOTO_MNG_TREE_CUSTOM;")) != DAO_OK) return false;
    for (int i = 0; i < rows.size(); ++i) {
        // The hook is asked before each row and can stop the rebuild by returning false, which
        // ends in the same rollback as a database error.
        if (m_stepHook && !m_stepHook(0, i)) return false;
        CustomNodeRecord n = rows[i];
        if (table.AddNode(&n) != DAO_OK) return false;
        if (m_progress) m_progress(0, i + 1, int(rows.size()));
    }
    return true;
}

bool CCustomTreeRebuild::refilePhotos()
{
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    CDaoDatabase* photos = pool ? pool->GetDatabase(m_folder + QStringLiteral("Photo.mdb")) : nullptr;
    if (!photos) return false;
    QList<qint32> ids;
    try {
        auto rs = photos->openRecordset(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE LEN(PhotoFileName)>0 AND FolderIDCustom <> -2 "
                                                       "ORDER BY PhotoID"),
                                        db::RecordsetType::Snapshot, db::OptReadOnly);
        for (; !rs->isEOF(); rs->moveNext()) ids << rs->value(0).toInt();
        rs.reset();
        // The old folder numbers mean nothing in the new tree, so the photos are detached from
        // their folders and from their neighbours in the photo order before being filed again. The
        // condition is the one used to collect the ids, so photos in folder -2 stay where they
        // are.
        photos->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET FolderIDCustom = -10, PrePhotoIDCustom = -2, NextPhotoIDCustom = -2 "
                                       "WHERE LEN(PhotoFileName)>0 AND FolderIDCustom <> -2"));
    } catch (const db::DbError&) {
        return false;
    }
    if (ids.isEmpty()) return true;

    CPhotoItemUpdater reader;
    reader.SetFolder(m_folder);
    reader.AttachDatabase(photos);
    QList<TreeItemTexts> texts;
    int read = 0;
    if (reader.ReadItemTexts(&ids, &texts, [&] {
            if (m_progress) m_progress(1, ++read, int(ids.size()));
        }) != DAO_OK)
        return false;

    // Photos with the same nine values go to the same folder: look each path up once.
    QMap<QString, QList<qint32>> groups;
    QMap<QString, QMap<qint32, QString>> groupValues;
    for (int i = 0; i < ids.size(); ++i) {
        QString key;
        // The nine lengths lead the key so that commas inside the texts cannot make different
        // photos look alike. "a,b" followed by "c" and "a" followed by "b,c" both join to
        // "a,b,c,", but their lengths start the keys with "3,1," and "1,3,".
        for (const QString& t : texts[i]) key += QString::number(t.size()) + QLatin1Char(',');
        for (const QString& t : texts[i]) key += t + QLatin1Char(',');
        groups[key].append(ids[i]);
        if (!groupValues.contains(key)) {
            QMap<qint32, QString> values;
            // The texts come in the order of kItems, so k gives the item id. Empty texts are left
            // out, and the lookup sees only items that have a value.
            for (int k = 0; k < 9; ++k)
                if (!texts[i][k].isEmpty()) values.insert(CCustomLinkItems::kItems[k], texts[i][k]);
            groupValues.insert(key, values);
        }
    }
    CTreeNodeLookup lookup(1, m_folder, pool);
    CPhotoDataBase mover;
    mover.SetFolder(m_folder);
    mover.AttachDatabase(photos);
    int done = 0;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (m_stepHook && !m_stepHook(2, done)) return false;
        CustomNodePath path;
        if (lookup.FindCustomNode(groupValues.value(it.key()), &path) != 1) return false;
        // The photos go to the deepest folder found on their path. If that is not a real folder,
        // for example the root with number 0, they are filed under -1 instead.
        const qint32 folder = path.levels[path.deepestLevel].folderNo;
        if (mover.MovePhotosToCustomFolderEnd(it.value(), folder > 0 ? folder : -1, 1) != DAO_OK) return false;
        ++done;
        if (m_progress) m_progress(2, done, int(groups.size()));
    }
    return true;
}

CCustomTreeRebuild::Result CCustomTreeRebuild::Rebuild(const QList<CustomNodeRecord>& rows)
{
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    CDaoDatabase* tree = pool ? pool->GetDatabase(m_folder + QString::fromLatin1(CTreeCustomTable::kFileName)) : nullptr;
    CDaoDatabase* photos = pool ? pool->GetDatabase(m_folder + QStringLiteral("Photo.mdb")) : nullptr;
    // Both databases must be at hand before the savepoint is set, so WorkUnavailable always means
    // that nothing was changed.
    if (!tree || !photos) return WorkUnavailable;
    // Both files are one engine connection: one savepoint covers the two.
    CDaoSavepoint keep(tree);
    if (!keep.IsActive()) return WorkUnavailable;
    if (!copyRows(rows) || !refilePhotos()) {
        keep.Rollback();
        return RebuildFailed;
    }
    // The rebuild counts as done only once the savepoint is released without error.
    return keep.Release() == 0 ? Done : RebuildFailed;
}
