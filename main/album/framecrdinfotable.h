#pragma once
// The frames of the layouts, keyed by レイアウトコード, 左右タイプ and フレームコード.
// Album table 14; the layout libraries hold it as table 3 (user) and 55 (templates), reached
// through CLibraryTable. The owner opens and closes it; main thread only.
#include "framecrdinfo.h"
#include "layoutrecordset.h"

#include <QList>

class CFrameCrdInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 14;
    static constexpr int kUserTable = 3;
    static constexpr int kTemplateTable = 55;

    explicit CFrameCrdInfoTable(CAlbumDatabase* database);
    ~CFrameCrdInfoTable() override;

    // The current row into the record: a Null or unreadable number keeps its field, such a
    // text reads as empty. 1.
    int ReadRecord(CFrameCrdInfo& record);
    // The record into the current row; AddNew or Edit before and Update after are the caller's.
    // Flags are written as yes/no (any non-zero value is true). 1.
    int WriteRecord(const CFrameCrdInfo& record);
    // The rows of one layout, in key order, replacing the list's content; positioned at (code).
    // 1 in any case.
    int LoadByLayout(qint32 code, QList<CFrameCrdInfo>& records);
};
