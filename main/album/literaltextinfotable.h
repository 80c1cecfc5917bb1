#pragma once
// The fixed texts of the layouts, keyed by レイアウトコード, 左右タイプ and インデックス№.
// Album table 16; the layout libraries hold it as table 5 (user) and 57 (templates), reached
// through CLibraryTable. The owner opens and closes it; main thread only.
#include "layoutrecordset.h"
#include "literaltextinfo.h"

#include <QList>

class CLiteralTextInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 16;
    static constexpr int kUserTable = 5;
    static constexpr int kTemplateTable = 57;

    explicit CLiteralTextInfoTable(CAlbumDatabase* database);
    ~CLiteralTextInfoTable() override;

    // The current row into the record: a Null or unreadable number keeps its field, such a
    // text reads as empty. 1.
    int ReadRecord(CLiteralTextInfo& record);
    // The record into the current row; AddNew or Edit before and Update after are the caller's.
    // Flags are written as yes/no (any non-zero value is true). 1.
    int WriteRecord(const CLiteralTextInfo& record);
    // The rows of one layout, in key order, replacing the list's content; positioned at (code, 1).
    // 1 when a row at or after the key exists (the list may stay empty), else 0.
    int LoadByLayout(qint32 code, QList<CLiteralTextInfo>& records);
    // Stand on the layout's first fixed text with an index in 1-10 (the header line), in 11-99
    // (the footer line), or on the one with index 100 + n; 1 when there is one, the table then
    // stands on it for the caller's reads and writes.
    int SeekHeaderText(qint32 code);
    int SeekFooterText(qint32 code);
    int SeekNumberedText(qint32 code, int n);
};
