#pragma once
// The border lines of the layouts' picture slots, keyed by レイアウトコード, 左右タイプ,
// フレームコード and インデックス№.
// Album table 34; the layout libraries hold it as table 41 (user) and 67 (templates), reached
// through CLibraryTable. The owner opens and closes it; main thread only.
#include "layoutrecordset.h"
#include "picframelineinfo.h"

#include <QList>

class CPicFrameLineInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 34;
    static constexpr int kUserTable = 41;
    static constexpr int kTemplateTable = 67;

    explicit CPicFrameLineInfoTable(CAlbumDatabase* database);
    ~CPicFrameLineInfoTable() override;

    // The current row into the record: a Null or unreadable number keeps its field, such a
    // text reads as empty. 1.
    int ReadRecord(CPicFrameLineInfo& record);
    // The record into the current row; AddNew or Edit before and Update after are the caller's.
    // Flags are written as yes/no (any non-zero value is true). 1.
    int WriteRecord(const CPicFrameLineInfo& record);
    // The rows of one layout, in key order, replacing the list's content; positioned at (code, 1).
    // 1 when a row at or after the key exists (the list may stay empty), else 0.
    int LoadByLayout(qint32 code, QList<CPicFrameLineInfo>& records);
};
