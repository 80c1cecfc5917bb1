#pragma once
// Row records of the tree and search-result databases of a work ("TreeFrm.mdb",
// "CustomTree.mdb", "PhotoPoint.mdb", "PhotoDate.mdb", "FindResultList.mdb").
// Names are at most 255 bytes in code page 932 as stored; the records keep them as QString.
#include "daorecordsetex.h"

#include <QList>
#include <QPair>
#include <QString>
#include <array>

// A node of the classification tree. A shooting location uses the same record: its
// PhotoPointID in FolderNo, PhotoPointName in Name, and ViewOder; the other fields are unused.
struct CategoryNodeRecord {
    qint32 FolderNo = 0;
    qint32 LevelCode = 0;
    qint32 ParentFolderNo = 0;
    qint32 ViewOder = 0;
    QString Name;
    qint32 Attribute = 0;
    friend bool operator==(const CategoryNodeRecord&, const CategoryNodeRecord&) = default;
};

// A node of the custom tree; Properties are the item numbers of the levels (-1 ends the list).
struct CustomNodeRecord {
    qint32 FolderNo = 0;
    qint32 ParentFolderNo = 0;
    qint32 ViewOder = 0;
    QString Name;
    qint32 Attribute = 0;
    std::array<qint32, 10> Properties{};
    friend bool operator==(const CustomNodeRecord&, const CustomNodeRecord&) = default;
};

// A stored photo search.
struct SearchRecord {
    qint32 No = 0;
    DbDateTime FindDate;
    QString FindSrcData;
    qint32 FindCounter = 0;
    qint32 FindOption = 0;
    friend bool operator==(const SearchRecord&, const SearchRecord&) = default;
};

// A re-ordering: pairs (node number, new ViewOder).
using ViewOrderList = QList<QPair<qint32, qint32>>;

// The custom-tree path of a photo: the deepest level reached (0-based) and, per level, the node
// number and the item number of the level (-1, -1 where unused).
struct CustomNodePath {
    qint32 deepestLevel = 0;
    struct Level {
        qint32 folderNo = -1;
        qint32 itemId = -1;
        friend bool operator==(const Level&, const Level&) = default;
    };
    std::array<Level, 10> levels{};
};
