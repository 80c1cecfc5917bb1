#pragma once
// The text of one cell of a page's header table (album table 31). A plain value.
#include <QString>
#include <QtGlobal>

class CPageCellText {
public:
    CPageCellText() = default;
    virtual ~CPageCellText() = default;
    CPageCellText(const CPageCellText&) = default;
    CPageCellText& operator=(const CPageCellText&) = default;

    qint16 page = 0;      // "ページ"
    qint16 headerNo = 0;  // "ヘッダー№"
    qint16 tableNo = 0;   // "表№"
    qint16 cellNo = 0;    // "セル№"
    QString text;         // "本文"
};
