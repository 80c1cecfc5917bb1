#pragma once
// The table of one frame slot as the frame table clipboard format carries it: the table record,
// then its cells.
#include "albfrmcellinfo.h"
#include "albfrmsheetinfo.h"
#include "albumarchive.h"

#include <QList>

class CFrameSheetInfo {
public:
    CFrameSheetInfo() = default;
    virtual ~CFrameSheetInfo() = default;

    void Serialize(CAlbumArchive& ar)
    {
        sheet.Serialize(ar);
        SerializeArray(ar, cells);
    }

    CAlbFrmSheetInfo sheet;
    QList<CAlbFrmCellInfo> cells;
};
