#pragma once
// The tables of the layouts' frames, keyed by レイアウトコード, 左右タイプ, フレームコード and 表№.
// Album table 28; the layout libraries hold it as table 39 (user) and 65 (templates), reached
// through CLibraryTable. The owner opens and closes it; main thread only.
#include "framesheetcrdinfo.h"
#include "sheetcrdinfotable.h"

#include <QList>

class CFrameSheetCrdInfoTable : public CSheetCrdInfoTable {
public:
    static constexpr int kAlbumTable = 28;
    static constexpr int kUserTable = 39;
    static constexpr int kTemplateTable = 65;

    explicit CFrameSheetCrdInfoTable(CAlbumDatabase* database);
    ~CFrameSheetCrdInfoTable() override;

    using CSheetCrdInfoTable::ReadRecord;
    using CSheetCrdInfoTable::WriteRecord;
    using CSheetCrdInfoTable::LoadByLayout;

    // The current row into the record: a Null or unreadable number keeps its field, such a
    // text reads as empty. 1.
    int ReadRecord(CFrameSheetCrdInfo& record);
    // The record into the current row; AddNew or Edit before and Update after are the caller's.
    // Flags are written as yes/no (any non-zero value is true). 1.
    int WriteRecord(const CFrameSheetCrdInfo& record);
    // The rows of one layout, in key order, replacing the list's content; positioned at (code, 1).
    // 1 when a row at or after the key exists (the list may stay empty), else 0.
    int LoadByLayout(qint32 code, QList<CFrameSheetCrdInfo>& records);
    // Appends the tables of frame code 1 of the layout (every frame has the same tables). 1.
    int LoadFrameOneSheets(qint32 code, QList<CTableLayoutInfo>& tables);
};
