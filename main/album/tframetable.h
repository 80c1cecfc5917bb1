#pragma once
// The frame items of the album (album table 10), keyed by フレーム№. The page store owns one,
// opens and closes it; main thread only.
#include "layoutrecordset.h"
#include "tframe.h"

class TFrameTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 10;

    explicit TFrameTable(CAlbumDatabase* database);
    ~TFrameTable() override;

    // フレーム№, レイアウトコード, 前ポインタ, 次ポインタ and 有無フラグ of the current row; the
    // XML link number is left as it was (it is no column). A Null or unreadable number keeps
    // its field. 1.
    int ReadRecord(TFrame& record);
    // The same five columns into the current row (AddNew or Edit before and Update after are the
    // caller's). 1.
    int WriteRecord(const TFrame& record);
    // The フレーム№ of the last row in key order; 0 for an empty table.
    qint32 GetLastFrameNo();
    // Adds the row of a new frame: the last frame number + 1, 左右タイプ 1, フレームコード 1,
    // both links -1. The row stays in add mode: the caller writes the layout code and the flag
    // and calls Update. 0 when AddNew failed (nothing written), else 1.
    int AddFrameRow();
    // Positions on the frame's row; 1 when it exists, else 0.
    int SeekFrame(qint32 frameNo);
    // Row a's 次ポインタ becomes b and row b's 前ポインタ becomes a; a side that is -1 or names
    // no row is skipped. 0 when an edit of an existing row failed, else 1.
    int LinkFrames(qint32 a, qint32 b);
    // Only one side of LinkFrames: row a's 次ポインタ becomes b / row b's 前ポインタ becomes a.
    int SetNextFrame(qint32 a, qint32 b);
    int SetPrevFrame(qint32 b, qint32 a);
};
