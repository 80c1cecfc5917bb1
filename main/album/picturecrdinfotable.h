#pragma once
// The picture slots of the layouts, keyed by レイアウトコード, 左右タイプ, フレームコード and
// インデックス№.
// Album table 18; the layout libraries hold it as table 7 (user) and 59 (templates), reached
// through CLibraryTable. The owner opens and closes it; main thread only.
#include "layoutrecordset.h"
#include "pictureareainfo.h"
#include "picturecrdinfo.h"

#include <QList>

class CPictureCrdInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 18;
    static constexpr int kUserTable = 7;
    static constexpr int kTemplateTable = 59;

    explicit CPictureCrdInfoTable(CAlbumDatabase* database);
    ~CPictureCrdInfoTable() override;

    // The current row into the record: a Null or unreadable number keeps its field, such a
    // text reads as empty. 1.
    int ReadRecord(CPictureCrdInfo& record);
    // The record into the current row; AddNew or Edit before and Update after are the caller's.
    // Flags are written as yes/no (any non-zero value is true). 1.
    int WriteRecord(const CPictureCrdInfo& record);
    // The rows of one layout, in key order, replacing the list's content; positioned at (code, 1).
    // 1 when a row at or after the key exists (the list may stay empty), else 0.
    int LoadByLayout(qint32 code, QList<CPictureCrdInfo>& records);
    // Appends the picture slots of frame code 1 of the layout (every frame has the same slots,
    // relative to the frame). 1.
    int LoadFrameOneAreas(qint32 code, QList<CPictureAreaInfo>& areas);
    // インデックス№ and the corners of the current row; the entry's value is set to 0.
    int ReadArea(CPictureAreaInfo& area);
};
