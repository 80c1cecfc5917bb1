#pragma once
// Rows and lookup requests of the code tables (Address.mdb, Category.mdb, OrderFrom.mdb,
// ConstBranch.mdb, ConstType.mdb in the program's XML/Tree/Template folder). Value-initialised
// records are the cleared records the row readers expect: a Null column leaves 0 or "".
#include <QString>
#include <QtGlobal>

// The tree-node columns the hierarchical code tables share (LevelCode 1 = top; ParentFolderNo 0
// at the top, else the parent's FolderNo).
struct CodeNodeFields {
    qint32 FolderNo = 0;
    qint32 LevelCode = 0;
    qint32 ParentFolderNo = 0;
    qint32 ViewOder = 0;
    QString Name;
    qint32 Attribute = 0;
};

struct AddressCodeRecord : CodeNodeFields {
    QString CorinsCode;
    QString TecrisCode;
    QString LasdecCode;
    QString Lasdec2016Code;
};

struct CategoryCodeRecord : CodeNodeFields {
    QString CorinsCode;
    QString TecrisCode;
};

struct OrderFromCodeRecord : CodeNodeFields {
    QString CorinsCode;
    QString TecrisCode;
    QString Corins2016Code;
    QString CorinsParentCode;
    QString TecrisParentCode;
    QString Corins2016ParentCode;
};

// A row of ConstBranch.mdb (BranchName) or ConstType.mdb (TypeName).
struct CodeNameRecord {
    qint32 Code = 0;
    QString Name;
};

// Code kinds: which code column a lookup compares.
enum CodeKind : qint16 {
    CodeKindCorins = 0,
    CodeKindTecris = 1,
    CodeKindLasdec = 2,      // addresses only
    CodeKindLasdec2016 = 3,  // addresses; Corins2016Code for ordering bodies
};

struct AddressCodeQuery {
    qint16 codeKind = 0;
    QString prefectureCode;
    QString municipalityCode;
    QString prefectureName;    // out
    QString municipalityName;  // out
};

struct OrderFromCodeQuery {
    qint16 codeKind = 0;
    QString codes[4];  // levels 1 to 4
    QString names[4];  // out
};
