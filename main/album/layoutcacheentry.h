#pragma once
// What the layout cache keeps of one layout code: the layout row, its paper and the geometry
// lists, in table order. Picture areas, text areas and frame tables are those of frame 1 (every
// frame carries the same, relative to the frame).
#include "framecrdinfo.h"
#include "headerliteralinfo.h"
#include "headersetinfo.h"
#include "layoutinfo.h"
#include "pictureareainfo.h"
#include "sizeinfo.h"
#include "staticpicinfo.h"
#include "tablelayoutinfo.h"
#include "textareainfo.h"

#include <QList>

class CLayoutCacheEntry {
public:
    CLayoutCacheEntry() = default;
    virtual ~CLayoutCacheEntry() = default;

    qint32 layoutCode = 0;
    CLayoutInfo layout;  // グループコード, サイズコード, レイアウト名, フレーム数, centre
    CSizeInfo paper;
    QList<CTextAreaInfo> textAreas;
    QList<CPictureAreaInfo> pictureAreas;
    QList<CHeaderSetInfo> headers;
    QList<CTableLayoutInfo> headerTables;
    QList<CTableLayoutInfo> frameTables;
    QList<CHeaderLiteralInfo> headerLabels;
    QList<CStaticPicInfo> headerPictures;
    QList<CFrameCrdInfo> frames;  // every frame row of the code; frame n is the n-th
};
