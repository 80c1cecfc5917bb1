#pragma once
// The tables of the frames (album table 32), keyed by フレーム№ and 表№. The page store owns
// one, opens and closes it; main thread only.
#include "albfrmsheetinfo.h"
#include "layoutrecordset.h"

#include <QList>

class CAlbFrmSheetInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 32;

    explicit CAlbFrmSheetInfoTable(CAlbumDatabase* database);
    ~CAlbFrmSheetInfoTable() override;

    int ReadRecord(CAlbFrmSheetInfo& record);   // 1
    int WriteRecord(const CAlbFrmSheetInfo& record);  // 1
    // Appends the frame's rows to the list (it is not emptied). 1 when a row at or after the
    // frame exists.
    int LoadByFrame(qint32 frameNo, QList<CAlbFrmSheetInfo>& records);
    // Each record into the frame's row of its table (edited or added). 1; 0 at the first failure.
    int SaveByFrame(qint32 frameNo, const QList<CAlbFrmSheetInfo>& records);
};
