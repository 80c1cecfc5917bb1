#pragma once
// CTreeCustomTable: the user's custom sorting tree, table TBL_PHOTO_MNG_TREE_CUSTOM of
// "CustomTree.mdb". FolderNo is given by the program (not automatic); the root row has FolderNo 0,
// ParentFolderNo -10, and its ten properties are the item numbers that define the levels.
//
// Results are the codes of daoresult.h; queries follow CDaoTable's pattern (51 when a query is
// open; a private open of the file when no database is attached). User-interface thread only.
#include "daotable.h"
#include "treenoderecords.h"

class CTreeCustomTable : public CDaoTable {
public:
    ~CTreeCustomTable() override = default;

    static const char* const kFileName;  // "CustomTree.mdb"
    static const char* const kTable;     // "TBL_PHOTO_MNG_TREE_CUSTOM"
    static const std::array<qint32, 10> kDefaultProperties;  // 19, 18, 1, 2, 3, -1 x5

    // Creates folder + fileName with the table; with withRoot also the root row with the default
    // properties. 0; 21 exists; 1 other failure (file deleted; 27 when that fails).
    int CreateCustomTreeFile(const QString& fileName, bool withRoot);

    int OpenNodes(const QString& fileName, int openType, int options, const QString& sql = QString());
    int OpenAll(const QString& fileName, int openType, int options);  // by ParentFolderNo, ViewOder
    // 2; 52; 53; Null columns skipped.
    int ReadNode(CustomNodeRecord* record);
    // The node whose FolderNo is set in record; 54 unless exactly one row.
    int OpenNode(const QString& fileName, CustomNodeRecord* record);
    // The first child of parent named name (binary comparison). 0 found; 1 not found.
    int FindChild(const QString& fileName, qint32 parent, const QString& name, CustomNodeRecord* record);
    // Appends a node. FolderNo below 0 becomes GetNextFolderNo, ViewOder 0 or less becomes
    // GetNextViewOrder of its parent (both written back). 26 no database.
    int AddNode(CustomNodeRecord* record);
    int GetNextFolderNo(qint32* folderNo);                   // max + 1; 1 when empty
    int GetNextViewOrder(qint32 parent, qint32* viewOrder);  // max among the children + 1; 1 when none
    // Writes everything but FolderNo into the current row, stopping at the first failure.
    int WriteNode(CustomNodeRecord record);
    // Adds the root row (FolderNo 0, ParentFolderNo -10, ViewOder 1, empty name, Attribute 1).
    int AddRootNode(const std::array<qint32, 10>& properties = kDefaultProperties);
    // Statements of at most 50 terms; an empty list runs nothing and gives 0. 26 no database.
    int SetAttribute(qint32 attribute, const QList<qint32>& folderNos);
    int DeleteNodes(const QList<qint32>& folderNos);
    int RenameNode(qint32 folderNo, const QString& name);  // 2 null name
    // Property1 .. Property(values.size()) of one node; 2 when the list is empty.
    int SetProperties(qint32 folderNo, const QList<qint32>& values);
    int ListChildren(qint32 folderNo, QList<qint32>* children);
    // Every child of the given parents, by ParentFolderNo, ViewOder; appended to nodes.
    int OpenSubtree(const QList<qint32>* parents, QList<CustomNodeRecord>* nodes);
    // Exchanges the ViewOder of two nodes. 2 a == b; 54 unless both exist.
    int SwapViewOrder(qint32 a, qint32 b);
    // Rewrites ViewOder of the listed nodes; 2 when the table has fewer rows than the list; rows
    // not listed stay; the first failure ends the pass.
    int ApplyViewOrder(const ViewOrderList& orders);
    // As CDaoTable::CloseRecordset; any non-zero flag also closes the database.
    int CloseRecordset(int closeDatabase);

private:
    // The single value "Largest" of sql + 1 into next; 1 when it is Null (no rows).
    int nextAfterLargest(const QString& sql, qint32* next);
};
