#pragma once
// The row counts of the pages' header tables (album table 30), keyed by ページ, ヘッダー№ and
// 表№. The owner opens and closes it; main thread only.
#include "layoutrecordset.h"
#include "pagetableinfo.h"

class CPageTableInfoTable : public CLayoutRecordset {
public:
    explicit CPageTableInfoTable(CAlbumDatabase* database);
    ~CPageTableInfoTable() override;

    // The current row into the record (a Null number keeps its field). 1.
    int ReadRecord(CPageTableInfo& record);
    // The record into the current row; AddNew or Edit before and Update after are the caller's. 1.
    int WriteRecord(const CPageTableInfo& record);
};
