#pragma once
// The text slots of the frames (album table 21), keyed by フレーム№ and インデックス№. The page
// store owns one, opens and closes it; main thread only.
#include "albtextinfo.h"
#include "layoutrecordset.h"

#include <QList>

class CAlbTextInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 21;

    explicit CAlbTextInfoTable(CAlbumDatabase* database);
    ~CAlbTextInfoTable() override;

    int ReadRecord(CAlbTextInfo& record);        // 1; 行数 stays packed
    int WriteRecord(const CAlbTextInfo& record);  // 1
    // 行数 of the current row unpacked (TextRowCountFlags). 1 (a Null column unpacks as 0).
    int GetRowCountFlags(int& rows, int& flagA, int& flagB);
    // 行数 of the current row packed from the parts. 1.
    int SetRowCountFlags(int rows, int flagA, int flagB);
    // The frame's rows, replacing the list's content. 1 when a row at or after the frame exists.
    int LoadByFrame(qint32 frameNo, QList<CAlbTextInfo>& records);
    // Each record into the frame's row of its index (edited or added). 1; 0 at the first failure.
    int SaveByFrame(qint32 frameNo, const QList<CAlbTextInfo>& records);
};
