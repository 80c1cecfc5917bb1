#pragma once
// The fixed texts of the layouts' headers, keyed by レイアウトコード, 左右タイプ, ヘッダー№ and
// インデックス№.
// Album table 51; the layout libraries hold it as table 50 (user) and 74 (templates), reached
// through CLibraryTable. The owner opens and closes it; main thread only.
#include "headerliteralinfo.h"
#include "layoutrecordset.h"

#include <QList>

class CHeaderLiteralInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 51;
    static constexpr int kUserTable = 50;
    static constexpr int kTemplateTable = 74;

    explicit CHeaderLiteralInfoTable(CAlbumDatabase* database);
    ~CHeaderLiteralInfoTable() override;

    // The current row into the record: a Null or unreadable number keeps its field, such a
    // text reads as empty. 1.
    int ReadRecord(CHeaderLiteralInfo& record);
    // The record into the current row; AddNew or Edit before and Update after are the caller's.
    // Flags are written as yes/no (any non-zero value is true). 1.
    int WriteRecord(const CHeaderLiteralInfo& record);
    // The rows of one layout, in key order, replacing the list's content; positioned at (code, 1, 1).
    // 1 when a row at or after the key exists (the list may stay empty), else 0.
    int LoadByLayout(qint32 code, QList<CHeaderLiteralInfo>& records);
};
