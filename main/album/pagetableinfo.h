#pragma once
// The row count of one header table of one album page (album table 30). A plain value.
#include <QtGlobal>

class CPageTableInfo {
public:
    CPageTableInfo() = default;
    virtual ~CPageTableInfo() = default;
    CPageTableInfo(const CPageTableInfo&) = default;
    CPageTableInfo& operator=(const CPageTableInfo&) = default;

    qint16 page = 0;      // "ページ"
    qint16 headerNo = 0;  // "ヘッダー№"
    qint16 tableNo = 0;   // "表№"
    qint16 rowCount = 0;  // "行数"
};
