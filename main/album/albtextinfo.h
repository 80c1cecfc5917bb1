#pragma once
// One text slot of a frame (album table 21). 行数 holds the row count with two flags packed in:
// row count + 100 when flag A is off + 1000 when flag B is on (CAlbTextInfoTable unpacks it).
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"

#include <QtGlobal>

class CAlbTextInfo {
public:
    CAlbTextInfo() = default;
    virtual ~CAlbTextInfo() = default;
    CAlbTextInfo(const CAlbTextInfo&) = default;
    CAlbTextInfo& operator=(const CAlbTextInfo&) = default;

    void Serialize(CAlbumArchive& ar)
    {
        ar.Exchange(frameNo);
        ar.Exchange(indexNo);
        ar.Exchange(rowCount);
    }

    qint32 frameNo = 0;   // "フレーム№"
    qint32 indexNo = 0;   // "インデックス№"
    qint16 rowCount = 0;  // "行数", packed
};

// The 行数 value of a text slot and its parts.
struct TextRowCountFlags {
    static qint16 Pack(int rows, int flagA, int flagB) { return qint16(rows + (flagA ? 0 : 100) + (flagB ? 1000 : 0)); }
    static void Unpack(qint16 value, int& rows, int& flagA, int& flagB)
    {
        int v = value;
        flagB = v / 1000 != 0 ? 1 : 0;
        if (flagB) v -= 1000;
        flagA = v / 100 != 0 ? 0 : 1;
        if (!flagA) v -= 100;
        rows = v;
    }
};
