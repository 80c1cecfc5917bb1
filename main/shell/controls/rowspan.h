#pragma once
// A run of text rows of a page layout linked to one XML-link item: the item number as text, the
// text the rows belong to (the frame's text index) and the first and last row. A plain value.
#include <QString>

class CRowSpan {
public:
    CRowSpan() = default;
    virtual ~CRowSpan() = default;
    CRowSpan(const CRowSpan&) = default;
    CRowSpan& operator=(const CRowSpan&) = default;

    QString label;         // the XML-link item number, "%d"
    qint16 textIndex = 0;  // "インデックス№"
    qint16 firstRow = 0;   // "行№" of the first row
    qint32 lastRow = 0;    // "行№" of the last row
};
