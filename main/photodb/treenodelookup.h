#pragma once
// CTreeNodeLookup: finds a node of the classification tree, the custom tree or the shooting
// locations by name along a path, and adds what is missing (photo import, sorting folders).
// Each file's database is taken from the application's pool (GetApplicationDatabasePool) in the
// album's data folder; every node added gets the lookup's attribute.
//
// Codes only, nothing is shown; the caller decides. User-interface thread only.
#include "treenoderecords.h"

#include <QMap>
#include <QString>

class CDaoDatabasePool;

class CTreeNodeLookup {
public:
    // albumFolder: the album's data folder (a trailing "/" is added when missing). pool: null
    // means the application's pool.
    CTreeNodeLookup(qint32 attribute, const QString& albumFolder, CDaoDatabasePool* pool = nullptr);

    // Finds or adds the classification path of up to five level names in "TreeFrm.mdb"; stops at
    // the first empty name and leaves the later slots of folderNos unchanged. 1 when the last
    // level handled was resolved; 0 without folderNos or database, on an empty first name, when
    // the table could not be searched, or when adding failed (folderNos may then hold the levels
    // resolved before). added (when given) is only ever set to 1.
    int FindCategoryNode(const QString (&names)[5], qint32 (&folderNos)[5], qint32* added = nullptr,
                         QList<CategoryNodeRecord>* addedNodes = nullptr);
    // Finds or adds a shooting location in "PhotoPoint.mdb". An empty name gives id -1 and true
    // without touching the database. False without id or database, or when adding failed.
    bool FindPhotoPoint(const QString& name, qint32* id, qint32* added = nullptr,
                        CategoryNodeRecord* addedNode = nullptr);
    // Finds or adds the custom-tree path of a photo (values: item number -> the photo's value)
    // in "CustomTree.mdb". 1 done; 0 without path or database, without a root row, or when adding
    // failed. added, when the database was had, is written on every exit (1 when a node was
    // added).
    int FindCustomNode(const QMap<qint32, QString>& values, CustomNodePath* path, qint32* added = nullptr,
                       QList<CustomNodeRecord>* addedNodes = nullptr);

private:
    CDaoDatabasePool* pool() const;

    qint32 m_attribute;
    QString m_folder;
    CDaoDatabasePool* m_pool;
};
