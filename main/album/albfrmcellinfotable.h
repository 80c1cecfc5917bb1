#pragma once
// The cells of the frames' tables kept with copies of frames (album table 33), keyed by
// フレーム№, 表№ and セル№. The page store owns one, opens and closes it; main thread only.
#include "albfrmcellinfo.h"
#include "layoutrecordset.h"

#include <QList>

class CAlbFrmCellInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 33;

    explicit CAlbFrmCellInfoTable(CAlbumDatabase* database);
    ~CAlbFrmCellInfoTable() override;

    // フレーム№, 表№, セル№ and 本文; the values that are no columns are left as they were. 1.
    int ReadRecord(CAlbFrmCellInfo& record);
    // The frame's rows, replacing the list's content. 1 when a row at or after the frame exists.
    int LoadByFrame(qint32 frameNo, QList<CAlbFrmCellInfo>& records);
};
