#pragma once
// Layout records with every field set to a value of its own (none the default), for the tests
// that stream records or write them into tables.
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
#include "tfontinfo.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace layouttest {

// A rectangle's corners in millimetres.
inline CLayoutCorners cornersOf(double l, double t, double r, double b)
{
    CLayoutCorners c;
    c.upperLeft = {l, t};
    c.lowerLeft = {l, b};
    c.upperRight = {r, t};
    c.lowerRight = {r, b};
    return c;
}

// One record written as a new row of its table.
template <class Table, class Record>
void addRecord(Table& t, const Record& r)
{
    ASSERT_TRUE(t.AddNew());
    t.WriteRecord(r);
    ASSERT_TRUE(t.Update());
}

inline CLayoutCorners corners(double base)
{
    CLayoutCorners c;
    c.upperLeft = {base + 0.25, base + 1.5};
    c.lowerLeft = {base + 2.25, base + 3.5};
    c.upperRight = {base + 4.25, base + 5.5};
    c.lowerRight = {base + 6.25, base + 7.5};
    return c;
}

inline TFontInfo font()
{
    TFontInfo f;
    f.name = QStringLiteral("ＭＳ 明朝");
    f.size = 11;
    f.bold = -1;
    f.italic = -1;  // Yes/No columns read true as -1
    f.colour = 0x00123456;
    f.alignment = 6;
    return f;
}

// Every field set to a value of its own, none the default.
template <class T>
T filled();

template <>
inline TFontInfo filled<TFontInfo>() { return font(); }
template <>
inline CSizeInfo filled<CSizeInfo>()
{
    CSizeInfo r;
    r.sizeCode = 3, r.sizeName = QStringLiteral("Ａ３横"), r.orientation = -1, r.height = 297, r.width = 420;
    r.topMargin = 15, r.bottomMargin = 16, r.leftMargin = 25, r.rightMargin = 10;
    return r;
}
template <>
inline CLayoutInfo filled<CLayoutInfo>()
{
    CLayoutInfo r;
    r.layoutCode = 101, r.leftRight = 1, r.groupCode = 2, r.sizeCode = 3, r.layoutName = QStringLiteral("写真３枚");
    r.frameCount = 3, r.centre = {105.5, 148.25};
    return r;
}
template <>
inline CFrameCrdInfo filled<CFrameCrdInfo>()
{
    CFrameCrdInfo r;
    r.layoutCode = 102, r.leftRight = 1, r.frameCode = 2, r.corners = corners(10);
    return r;
}
template <>
inline CPictureCrdInfo filled<CPictureCrdInfo>()
{
    CPictureCrdInfo r;
    r.layoutCode = 103, r.leftRight = 1, r.frameCode = 2, r.indexNo = 3, r.corners = corners(20);
    return r;
}
template <>
inline CPicFrameLineInfo filled<CPicFrameLineInfo>()
{
    CPicFrameLineInfo r;
    r.layoutCode = 104, r.leftRight = 1, r.frameCode = 2, r.indexNo = 3, r.border = -1;
    return r;
}
template <>
inline CLiteralTextInfo filled<CLiteralTextInfo>()
{
    CLiteralTextInfo r;
    r.layoutCode = 105, r.leftRight = 1, r.indexNo = 101, r.text = QStringLiteral("工事写真帳");
    r.editText = QStringLiteral("%工事名%"), r.font = font(), r.corners = corners(30);
    return r;
}
template <>
inline CTextCrdInfo filled<CTextCrdInfo>()
{
    CTextCrdInfo r;
    r.layoutCode = 106, r.leftRight = 1, r.frameCode = 2, r.indexNo = 3, r.rowCount = 8, r.corners = corners(40);
    return r;
}
template <>
inline CRowCrdInfo filled<CRowCrdInfo>()
{
    CRowCrdInfo r;
    r.layoutCode = 107, r.leftRight = 1, r.frameCode = 2, r.indexNo = 3, r.rowNo = 4;
    r.underlineStart = {1.5, 10.625}, r.underlineEnd = {59.5, 10.75}, r.xmlLink = 1042;
    return r;
}
template <>
inline CHeaderSetInfo filled<CHeaderSetInfo>()
{
    CHeaderSetInfo r;
    r.layoutCode = 108, r.leftRight = 1, r.headerNo = 2, r.headerName = QStringLiteral("表題"), r.corners = corners(50);
    return r;
}
template <>
inline CHeaderLiteralInfo filled<CHeaderLiteralInfo>()
{
    CHeaderLiteralInfo r;
    r.layoutCode = 109, r.leftRight = 1, r.headerNo = 2, r.indexNo = 3, r.text = QStringLiteral("工事名");
    r.font = font(), r.corners = corners(60);
    return r;
}
template <>
inline CCellInfo filled<CCellInfo>()
{
    CCellInfo r;
    r.layoutCode = 110, r.leftRight = 1, r.headerNo = 2, r.tableNo = 3, r.cellNo = 4, r.title = QStringLiteral("工種");
    r.shownTitle = QStringLiteral("工　種"), r.rowHeight = 7.125, r.shared = 1;
    return r;
}
template <>
inline CFrameCellInfo filled<CFrameCellInfo>()
{
    CFrameCellInfo r;
    r.layoutCode = 111, r.leftRight = 1, r.frameCode = 2, r.tableNo = 3, r.cellNo = 4, r.title = QStringLiteral("測点");
    r.shownTitle = QStringLiteral("測　点"), r.rowHeight = 6.5, r.shared = 1;
    return r;
}
template <>
inline CSheetCrdInfo filled<CSheetCrdInfo>()
{
    CSheetCrdInfo r;
    r.layoutCode = 112, r.leftRight = 1, r.headerNo = 2, r.tableNo = 3, r.titleWidth = 20.5, r.rowCount = 5;
    r.border = -1, r.font = font(), r.corners = corners(70), r.borderWidth = 2, r.borderColour = 0xFF, r.borderLineStyle = 3;
    return r;
}
template <>
inline CFrameSheetCrdInfo filled<CFrameSheetCrdInfo>()
{
    CFrameSheetCrdInfo r;
    r.layoutCode = 113, r.leftRight = 1, r.frameCode = 2, r.tableNo = 3, r.titleWidth = 18.5, r.rowCount = 4;
    r.border = -1, r.font = font(), r.corners = corners(80), r.borderWidth = 1, r.borderColour = 0xFF00, r.borderLineStyle = 2;
    return r;
}
template <>
inline CStaticPicInfo filled<CStaticPicInfo>()
{
    CStaticPicInfo r;
    r.layoutCode = 114, r.leftRight = 1, r.headerNo = 2, r.indexNo = 3, r.fileName = QStringLiteral("社章.bmp");
    r.corners = corners(90);
    return r;
}

// The record's stream: equal streams mean every field is equal.
template <class T>
QByteArray streamOf(T value)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CAlbumArchive ar(&buffer, CAlbumArchive::Store);
    value.Serialize(ar);
    return buffer.data();
}

}  // namespace layouttest
