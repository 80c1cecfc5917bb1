#pragma once
// The extra settings of the frames' text slots (album table 47), keyed by フレーム№ and
// インデックス№. The page store owns one, opens and closes it; main thread only.
#include "albtextexinfo.h"
#include "layoutrecordset.h"

#include <QList>

class CAlbTextExInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 47;

    explicit CAlbTextExInfoTable(CAlbumDatabase* database);
    ~CAlbTextExInfoTable() override;

    int ReadRecord(CAlbTextExInfo& record);  // 1; a true 上部下線 reads as -1
    // 1; the flag is written as yes/no (any non-zero value is true).
    int WriteRecord(const CAlbTextExInfo& record);
    // The frame's rows, replacing the list's content. 1 when a row at or after the frame exists.
    int LoadByFrame(qint32 frameNo, QList<CAlbTextExInfo>& records);
    // Each record into the frame's row of its index (edited or added). 1; 0 at the first failure.
    int SaveByFrame(qint32 frameNo, const QList<CAlbTextExInfo>& records);
};
