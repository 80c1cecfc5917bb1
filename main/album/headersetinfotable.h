#pragma once
// The headers of the layouts, keyed by レイアウトコード, 左右タイプ and ヘッダー№.
// Album table 24; the layout libraries hold it as table 35 (user) and 61 (templates), reached
// through CLibraryTable. The owner opens and closes it; main thread only.
#include "headersetinfo.h"
#include "layoutrecordset.h"

#include <QList>

class CHeaderSetInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 24;
    static constexpr int kUserTable = 35;
    static constexpr int kTemplateTable = 61;

    explicit CHeaderSetInfoTable(CAlbumDatabase* database);
    ~CHeaderSetInfoTable() override;

    // The current row into the record: a Null or unreadable number keeps its field, such a
    // text reads as empty. 1.
    int ReadRecord(CHeaderSetInfo& record);
    // The record into the current row; AddNew or Edit before and Update after are the caller's.
    // Flags are written as yes/no (any non-zero value is true). 1.
    int WriteRecord(const CHeaderSetInfo& record);
    // The rows of one layout, in key order, replacing the list's content; positioned at (code).
    // 1 when a row at or after the key exists (the list may stay empty), else 0.
    int LoadByLayout(qint32 code, QList<CHeaderSetInfo>& records);
    // The same rows positioned at (code, leftRight): the form a whole-layout copy uses.
    int LoadByLayout(qint32 code, qint16 leftRight, QList<CHeaderSetInfo>& records);
};
