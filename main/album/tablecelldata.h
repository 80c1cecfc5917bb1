#pragma once
// One cell of a layout's header or frame table as the layout cache reads it.
#include <QString>
#include <QtGlobal>

class CTableCellData {
public:
    CTableCellData() = default;
    virtual ~CTableCellData() = default;

    qint16 cellNo = 0;   // "セル№"
    QString title;       // "タイトル"
    QString shownTitle;  // "表示タイトル"; shown instead of the title when not empty
    double rowHeight = 0;  // "行高さ"
    qint16 shared = 0;   // "共有指定"
};
