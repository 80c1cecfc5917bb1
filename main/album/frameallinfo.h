#pragma once
// One page, or one group of frames, with its layout: what the page and frame clipboard formats
// carry. The frames are in page order.
// A value: copies are deep. Serialize writes the layout, then the frames as an array.
#include "albumarchive.h"
#include "frameframeinfo.h"
#include "layoutallinfo.h"

#include <QList>

class CFrameAllInfo {
public:
    CFrameAllInfo() = default;
    virtual ~CFrameAllInfo() = default;
    CFrameAllInfo(const CFrameAllInfo&) = default;
    CFrameAllInfo& operator=(const CFrameAllInfo&) = default;

    void Serialize(CAlbumArchive& ar)
    {
        layout.Serialize(ar);
        SerializeArray(ar, frames);
    }

    CLayoutAllInfo layout;
    QList<CFrameFrameInfo> frames;
};
