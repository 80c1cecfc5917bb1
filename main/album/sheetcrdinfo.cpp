/*
 * Compares and streams one header table. Both methods hand the font and corners to their own
 * types, and a new field needs adding to each method separately.
 */
#include "sheetcrdinfo.h"

bool CSheetCrdInfo::operator==(const CSheetCrdInfo& o) const
{
    // titleWidth must match exactly: 30 and 30.0000001 differ here, while a gap that small between
    // corners still counts as equal.
    return leftRight == o.leftRight &&
           headerNo == o.headerNo &&
           tableNo == o.tableNo &&
           titleWidth == o.titleWidth &&
           rowCount == o.rowCount &&
           border == o.border &&
           font == o.font &&
           corners == o.corners &&
           borderWidth == o.borderWidth &&
           borderColour == o.borderColour &&
           borderLineStyle == o.borderLineStyle;
}

void CSheetCrdInfo::Serialize(CAlbumArchive& ar)
{
    ar.Exchange(layoutCode);
    ar.Exchange(leftRight);
    ar.Exchange(headerNo);
    ar.Exchange(tableNo);
    ar.Exchange(titleWidth);
    ar.Exchange(rowCount);
    ar.Exchange(border);
    font.Serialize(ar);
    corners.Serialize(ar);
    ar.Exchange(borderWidth);
    ar.Exchange(borderColour);
    ar.Exchange(borderLineStyle);
}
