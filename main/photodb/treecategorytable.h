#pragma once
// CTreeCategoryTable: the work-type classification tree, table TBL_PHOTO_MNG_TREE_CATEGORY of
// "TreeFrm.mdb" (FolderNo automatic number, LevelCode = depth from 0, ParentFolderNo 0 at the top,
// ViewOder orders the children of one parent).
//
// Results are the codes of daoresult.h. The queries follow CDaoTable's pattern: 51 when a query
// is open; without an attached database the file (folder + file name) is opened privately. The
// operations that change rows need an open database (26 otherwise). User-interface thread only.
#include "daotable.h"
#include "treenoderecords.h"

class CTreeCategoryTable : public CDaoTable {
public:
    ~CTreeCategoryTable() override = default;

    static const char* const kFileName;  // "TreeFrm.mdb"
    static const char* const kTable;     // "TBL_PHOTO_MNG_TREE_CATEGORY"

    // Creates folder + fileName with the table. 0; 21 the file exists; 1 other failure (the
    // half-made file is deleted; 27 when that fails).
    int CreateCategoryTreeFile(const QString& fileName);

    int OpenNodes(const QString& fileName, int openType, int options, const QString& sql = QString());
    int OpenAll(const QString& fileName, int openType, int options);  // by LevelCode, ParentFolderNo, ViewOder
    int OpenChildren(const QString& fileName, int openType, int options, qint32 level, qint32 parent);
    // The current row. 2 no record; 52; 53; a Null column is skipped; other read failures end it.
    int ReadNode(CategoryNodeRecord* record);
    // Reads the node whose FolderNo is set in record; 54 unless exactly one row has it.
    int OpenNode(const QString& fileName, CategoryNodeRecord* record);
    // By name (binary comparison). 0 found (folderNo set to the first match); 1 not found; the
    // query's code when it cannot run.
    int FindNode(const QString& fileName, qint32 level, qint32 parent, const QString& name, qint32* folderNo);
    // Appends a node; a ViewOder below 1 becomes the largest of its siblings + 1 (1 when none).
    // The new FolderNo (and the order) is written back into the record. 2 no record.
    int AddNode(CategoryNodeRecord* record);
    // Statements of at most 50 terms each; an empty list runs one statement with an empty
    // condition, which the engine refuses (29).
    int SetAttribute(qint32 attribute, const QList<qint32>& folderNos);
    int DeleteNodes(const QList<qint32>& folderNos);
    int RenameNode(qint32 folderNo, const QString& name);  // 2 null name
    // The children of folderNo in order. 26 no database; a read failure ends the list.
    int ListChildren(qint32 folderNo, QList<qint32>* children);
    // Rewrites ViewOder of the listed nodes. 2 when the table has fewer rows than the list; a
    // row missing from the list gives 1 for that row (the result is that of the last row).
    int ApplyViewOrder(const ViewOrderList& orders);
};
