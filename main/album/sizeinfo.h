#pragma once
// One paper size of the layouts. Lengths are whole millimetres.
// A plain value; Serialize writes and reads the fields in declaration order.
#include "albumarchive.h"

#include <QString>
#include <QtGlobal>

class CSizeInfo {
public:
    CSizeInfo() = default;
    virtual ~CSizeInfo() = default;
    CSizeInfo(const CSizeInfo&) = default;
    CSizeInfo& operator=(const CSizeInfo&) = default;

    void Serialize(CAlbumArchive& ar);

    qint16 sizeCode = 0;      // "サイズコード"
    QString sizeName;         // "サイズ名"
    qint32 orientation = 0;   // "向き" (a true Yes/No reads as -1)
    qint32 height = 0;        // "縦サイズ"
    qint32 width = 0;         // "横サイズ"
    qint32 topMargin = 0;     // "上余白"
    qint32 bottomMargin = 0;  // "下余白"
    qint32 leftMargin = 0;    // "左余白"
    qint32 rightMargin = 0;   // "右余白"
};
