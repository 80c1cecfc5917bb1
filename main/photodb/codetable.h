#pragma once
// What the readers of the code tables share: opening their own file in the data folder (set with
// SetFolder to the program's XML/Tree/Template folder), reading the tree-node columns, and
// finding the first row of a lookup. Codes of CDaoTable; 54 when a lookup finds no row.
// A lookup closes only its recordset: a database it opened privately stays open for the next
// lookup until the caller closes it (CloseRecordset(1) or CloseDatabase).
#include "coderecords.h"
#include "daotable.h"

#include <QString>

class CCodeTable : public CDaoTable {
public:
    ~CCodeTable() override = default;

protected:
    bool IsProgramFile() const override { return true; }
    // FolderNo, LevelCode, ParentFolderNo, ViewOder, Name, Attribute; a Null column is skipped.
    int readNode(CodeNodeFields* node) const;
    // Text columns in order; a Null is skipped, any other failure ends the read.
    int readTexts(std::initializer_list<std::pair<const char*, QString*>> columns) const;
    // The first row of sql: its Name and FolderNo. 54 when there is none.
    int firstRow(const QString& fileName, const QString& sql, QString* name, qint32* folderNo,
                 qint32* parentFolderNo = nullptr);
    // "<column> = <the code as a Jet string expression>": the code is never pasted as SQL.
    static QString codeTerm(const QString& column, const QString& code);
};
