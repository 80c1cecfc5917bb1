#pragma once
// The four corners of a layout rectangle, in the order upper-left, lower-left, upper-right,
// lower-right (the order of their eight table columns). Equal when all four points are equal.
#include "layoutcornerpoint.h"

class CLayoutCorners {
public:
    CLayoutCorners() = default;
    virtual ~CLayoutCorners() = default;
    CLayoutCorners(const CLayoutCorners&) = default;
    CLayoutCorners& operator=(const CLayoutCorners&) = default;

    bool operator==(const CLayoutCorners& o) const
    {
        return upperLeft == o.upperLeft && lowerLeft == o.lowerLeft && upperRight == o.upperRight && lowerRight == o.lowerRight;
    }
    bool operator!=(const CLayoutCorners& o) const { return !(*this == o); }

    // The eight doubles in column order.
    void Serialize(CAlbumArchive& ar)
    {
        upperLeft.Serialize(ar);
        lowerLeft.Serialize(ar);
        upperRight.Serialize(ar);
        lowerRight.Serialize(ar);
    }

    CLayoutCornerPoint upperLeft, lowerLeft, upperRight, lowerRight;
};
