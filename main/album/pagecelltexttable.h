#pragma once
// The texts of the pages' header table cells (album table 31), keyed by ページ, ヘッダー№, 表№
// and セル№. The owner opens and closes it; main thread only.
#include "layoutrecordset.h"
#include "pagecelltext.h"

class CPageCellTextTable : public CLayoutRecordset {
public:
    explicit CPageCellTextTable(CAlbumDatabase* database);
    ~CPageCellTextTable() override;

    // The record into the current row; AddNew or Edit before and Update after are the caller's. 1.
    int WriteRecord(const CPageCellText& record);
};
