#pragma once
// The text rows of the layouts' text areas, keyed by レイアウトコード, 左右タイプ, フレームコード,
// インデックス№ and 行№.
// Album table 19; the layout libraries hold it as table 8 (user) and 60 (templates), reached
// through CLibraryTable. The owner opens and closes it; main thread only.
#include "layoutrecordset.h"
#include "rowcrdinfo.h"

#include <QList>

class CRowCrdInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 19;
    static constexpr int kUserTable = 8;
    static constexpr int kTemplateTable = 60;

    explicit CRowCrdInfoTable(CAlbumDatabase* database);
    ~CRowCrdInfoTable() override;

    // The current row into the record: a Null or unreadable number keeps its field, such a
    // text reads as empty. 1.
    int ReadRecord(CRowCrdInfo& record);
    // The record into the current row; AddNew or Edit before and Update after are the caller's.
    // Flags are written as yes/no (any non-zero value is true). 1.
    int WriteRecord(const CRowCrdInfo& record);
    // The rows of one layout, in key order, replacing the list's content; positioned at (code, 1).
    // 1 when a row at or after the key exists (the list may stay empty), else 0.
    int LoadByLayout(qint32 code, QList<CRowCrdInfo>& records);
};
