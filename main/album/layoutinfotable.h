#pragma once
// The master rows of the layouts, keyed by レイアウトコード and 左右タイプ.
// Album table 20; the layout libraries hold it as table 2 (user) and 54 (templates), reached
// through CLibraryTable. The owner opens and closes it; main thread only.
#include "layoutinfo.h"
#include "layoutrecordset.h"

#include <QList>

class CLayoutInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 20;
    static constexpr int kUserTable = 2;
    static constexpr int kTemplateTable = 54;

    explicit CLayoutInfoTable(CAlbumDatabase* database);
    ~CLayoutInfoTable() override;

    // The current row into the record: a Null or unreadable number keeps its field, such a
    // text reads as empty. 1.
    int ReadRecord(CLayoutInfo& record);
    // The record into the current row; AddNew or Edit before and Update after are the caller's.
    // Flags are written as yes/no (any non-zero value is true). 1.
    int WriteRecord(const CLayoutInfo& record);
    // The layout's row into the record; 0 with the record untouched when the code has no row
    // (even when a greater code has one).
    int FindLayout(qint32 code, CLayoutInfo& record);
};
