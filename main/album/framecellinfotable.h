#pragma once
// The cells of the layouts' frame tables, keyed by レイアウトコード, 左右タイプ, フレームコード, 表№
// and セル№.
// Album table 29; the layout libraries hold it as table 40 (user) and 66 (templates), reached
// through CLibraryTable. The owner opens and closes it; main thread only.
#include "cellinfotable.h"
#include "framecellinfo.h"

#include <QList>

class CFrameCellInfoTable : public CCellInfoTable {
public:
    static constexpr int kAlbumTable = 29;
    static constexpr int kUserTable = 40;
    static constexpr int kTemplateTable = 66;

    explicit CFrameCellInfoTable(CAlbumDatabase* database);
    ~CFrameCellInfoTable() override;

    using CCellInfoTable::ReadRecord;
    using CCellInfoTable::WriteRecord;
    using CCellInfoTable::LoadByLayout;

    // The current row into the record: a Null or unreadable number keeps its field, such a
    // text reads as empty. 1.
    int ReadRecord(CFrameCellInfo& record);
    // The record into the current row; AddNew or Edit before and Update after are the caller's.
    // Flags are written as yes/no (any non-zero value is true). 1.
    int WriteRecord(const CFrameCellInfo& record);
    // The rows of one layout, in key order, replacing the list's content; positioned at (code, 1).
    // 1 when a row at or after the key exists (the list may stay empty), else 0.
    int LoadByLayout(qint32 code, QList<CFrameCellInfo>& records);
};
