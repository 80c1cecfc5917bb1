#pragma once
// The text lines of the frames' text slots (album table 12), keyed by フレーム№, インデックス№
// and 行№. The page store owns one, opens and closes it; main thread only.
#include "albrowinfo.h"
#include "layoutrecordset.h"

#include <QList>

class CAlbRowInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 12;

    explicit CAlbRowInfoTable(CAlbumDatabase* database);
    ~CAlbRowInfoTable() override;

    // Adds a row in add mode with the default font ("ＭＳ ゴシック", 12, not bold, not italic,
    // colour 0, alignment 1); the caller writes the rest and calls Update. The result of AddNew.
    int AddDefaultRow();
    // Rows 1 to count of a text slot as AddDefaultRow makes them, text Null; the number added.
    int AddDefaultRows(qint32 frameNo, qint32 indexNo, int count);
    int ReadRecord(CAlbRowInfo& record);        // 1
    int WriteRecord(const CAlbRowInfo& record);  // 1
    // Append the lines of the frame (of one text slot) to the list; it is not emptied. 1 when
    // a row at or after the key exists.
    int LoadByFrame(qint32 frameNo, QList<CAlbRowInfo>& records);
    int LoadByFrameIndex(qint32 frameNo, qint32 indexNo, QList<CAlbRowInfo>& records);
    // Each line into the frame's row (index, row number), edited or added with AddDefaultRow
    // (so a new line ends with its own font). 1; 0 at the first failure.
    int SaveByFrame(qint32 frameNo, const QList<CAlbRowInfo>& records);
};
