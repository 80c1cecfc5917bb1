#pragma once
// The folder record kept beside every item of a sorting tree, and the folder ids and date keys
// that all sorting trees share.
#include <QtGlobal>
#include <array>

class QTreeWidgetItem;

// Folder ids of every sorting tree; the positive ones are the mode's own folders.
enum : qint32 {
    kRootFolder = 0,
    kUnsortedFolder = -1,
    kTrashFolder = -2,
    kNoFolder = -3,  // a first-visible folder that is not set
};

// The tree modes, in the order of the pane's mode list.
enum SortTreeMode : int {
    kCategoryMode = 0,
    kPointMode = 1,
    kDateMode = 2,
    kCustomMode = 3,
    kSearchMode = 4,
    kTreeModeCount = 5,
};

struct TreeFolderItem {
    qint32 FolderNo = 0;
    qint32 LevelCode = 0;
    qint32 ParentFolderNo = 0;
    QTreeWidgetItem* hItem = nullptr;
    QTreeWidgetItem* hParentItem = nullptr;
    qint32 ViewOder = 0;
    qint32 PhotoCount = 0;
    qint32 IncompleteCount = 0;
    qint32 SubtreeIncompleteCount = 0;
    qint32 Attribute = 0;
    std::array<qint32, 9> Property{};   // custom tree: the linked photo item of each level
    std::array<qint16, 6> SearchTime{};  // search tree: year, month, day, hour, minute, second
};

// Date key of the shooting-date tree: year in the upper 16 bits, then month and day bytes.
inline qint32 MakeDateKey(int year, int month, int day) { return (year << 16) | (month << 8) | day; }
inline int DateKeyYear(qint32 key) { return (key >> 16) & 0xFFFF; }
inline int DateKeyMonth(qint32 key) { return (key >> 8) & 0xFF; }
inline int DateKeyDay(qint32 key) { return key & 0xFF; }
