#pragma once
// One table (sheet) of a frame (album table 32).
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"

#include <QtGlobal>

class CAlbFrmSheetInfo {
public:
    CAlbFrmSheetInfo() = default;
    virtual ~CAlbFrmSheetInfo() = default;
    CAlbFrmSheetInfo(const CAlbFrmSheetInfo&) = default;
    CAlbFrmSheetInfo& operator=(const CAlbFrmSheetInfo&) = default;

    void Serialize(CAlbumArchive& ar)
    {
        ar.Exchange(frameNo);
        ar.Exchange(tableNo);
        ar.Exchange(rowCount);
    }

    qint32 frameNo = 0;   // "フレーム№"
    qint16 tableNo = 0;   // "表№"
    qint16 rowCount = 0;  // "行数"
};
