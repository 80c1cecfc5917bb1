#pragma once
// One complete page layout gathered in memory: the layout row, its paper and every row of the
// layout's tables, in the order the album clipboard carries them. Filled by
// CLayoutCache::LoadLayoutAllInfo and written into an album by CLayoutInserter::InsertFromHolder.
// A value: copies are deep. Serialize is its clipboard stream: each member's own stream in the
// order of the members below, arrays as their count and elements, nothing else.
#include "albumarchive.h"
#include "cellinfo.h"
#include "framecellinfo.h"
#include "framecrdinfo.h"
#include "framesheetcrdinfo.h"
#include "headerliteralinfo.h"
#include "headersetinfo.h"
#include "layoutinfo.h"
#include "literaltextinfo.h"
#include "picframelineinfo.h"
#include "picturecrdinfo.h"
#include "rowcrdinfo.h"
#include "sheetcrdinfo.h"
#include "sizeinfo.h"
#include "staticpicinfo.h"
#include "textcrdinfo.h"

#include <QList>

class CLayoutAllInfo {
public:
    CLayoutAllInfo() = default;
    virtual ~CLayoutAllInfo() = default;
    CLayoutAllInfo(const CLayoutAllInfo&) = default;
    CLayoutAllInfo& operator=(const CLayoutAllInfo&) = default;

    // Loading replaces every member; after a bad archive (ok() false) the members are partly
    // read, so a reader loads into a fresh holder and keeps it only when the archive is ok.
    void Serialize(CAlbumArchive& ar);

    CLayoutInfo layout;                       // table 20
    CSizeInfo paper;                          // table 13
    QList<CFrameCrdInfo> frames;              // 14
    QList<CLiteralTextInfo> fixedTexts;       // 16
    QList<CPictureCrdInfo> pictureSlots;      // 18
    QList<CTextCrdInfo> textSlots;            // 17
    QList<CRowCrdInfo> textRows;              // 19
    QList<CPicFrameLineInfo> pictureLines;    // 34
    QList<CFrameSheetCrdInfo> tableSlots;     // 28
    QList<CFrameCellInfo> tableSlotCells;     // 29
    QList<CHeaderSetInfo> headers;            // 24
    QList<CSheetCrdInfo> headerTables;        // 25
    QList<CCellInfo> headerCells;             // 26
    QList<CStaticPicInfo> headerPictures;     // 27
    QList<CHeaderLiteralInfo> headerLabels;   // 51
};
