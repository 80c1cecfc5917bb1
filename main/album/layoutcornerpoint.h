#pragma once
// A point of a layout in millimetres. Two points are equal when both coordinates differ by at
// most 1e-6.
#include "albumarchive.h"

#include <cmath>

class CLayoutCornerPoint {
public:
    CLayoutCornerPoint() = default;
    CLayoutCornerPoint(double x, double y) : X(x), Y(y) {}
    virtual ~CLayoutCornerPoint() = default;
    CLayoutCornerPoint(const CLayoutCornerPoint&) = default;
    CLayoutCornerPoint& operator=(const CLayoutCornerPoint&) = default;

    bool operator==(const CLayoutCornerPoint& o) const { return std::fabs(X - o.X) <= 1e-6 && std::fabs(Y - o.Y) <= 1e-6; }
    bool operator!=(const CLayoutCornerPoint& o) const { return !(*this == o); }

    // X, then Y.
    void Serialize(CAlbumArchive& ar)
    {
        ar.Exchange(X);
        ar.Exchange(Y);
    }

    double X = 0;
    double Y = 0;
};
