#pragma once
// The second file names of the frames' picture slots (album table 48), keyed by フレーム№ and
// インデックス№. The page store owns one, opens and closes it; main thread only.
#include "albpictureexinfo.h"
#include "layoutrecordset.h"

#include <QList>

class CAlbPictureExInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 48;

    explicit CAlbPictureExInfoTable(CAlbumDatabase* database);
    ~CAlbPictureExInfoTable() override;

    // The three columns of the current row (a Null text reads as empty). 1.
    int ReadRecord(CAlbPictureExInfo& record);
    int WriteRecord(const CAlbPictureExInfo& record);
    // The frame's rows, replacing the list's content. 1 when a row at or after the frame exists.
    int LoadByFrame(qint32 frameNo, QList<CAlbPictureExInfo>& records);
    // Each record into the frame's row of its slot (edited or added). 1; 0 at the first failure.
    int SaveByFrame(qint32 frameNo, const QList<CAlbPictureExInfo>& records);
};
