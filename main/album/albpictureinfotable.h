#pragma once
// The pictures of the frames' picture slots (album table 11), keyed by フレーム№ and
// インデックス№. The page store owns one, opens and closes it; main thread only.
#include "albpictureinfo.h"
#include "layoutrecordset.h"

#include <QList>

class CAlbPictureInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 11;

    explicit CAlbPictureInfoTable(CAlbumDatabase* database);
    ~CAlbPictureInfoTable() override;

    // Adds a row in add mode with 縮尺縦 and 縮尺横 100, 回転角度 0 and an empty ファイル名; the
    // caller writes the keys and calls Update. The result of AddNew (0: nothing was added).
    int AddDefaultRow();
    // The six columns of the current row; a Null or unreadable number keeps its field, such a
    // text reads as empty. 1.
    int ReadRecord(CAlbPictureInfo& record);
    // The six columns into the current row. 1.
    int WriteRecord(const CAlbPictureInfo& record);
    // Appends the frame's rows to the list (it is not emptied). 1 when a row at or after the
    // frame exists, else 0.
    int LoadByFrame(qint32 frameNo, QList<CAlbPictureInfo>& records);
    // Each record into the frame's row of its slot (edited, or added with AddDefaultRow). 1; 0 at
    // the first row that could not be written.
    int SaveByFrame(qint32 frameNo, const QList<CAlbPictureInfo>& records);
};
