#pragma once
// The font of a text element of a layout or an album page, stored in six table columns.
#include "albumarchive.h"

#include <QString>
#include <QtGlobal>

class TFontInfo {
public:
    TFontInfo() = default;
    virtual ~TFontInfo() = default;
    TFontInfo(const TFontInfo&) = default;
    TFontInfo& operator=(const TFontInfo&) = default;

    bool operator==(const TFontInfo& o) const
    {
        return name == o.name && size == o.size && bold == o.bold && italic == o.italic && colour == o.colour &&
               alignment == o.alignment;
    }
    bool operator!=(const TFontInfo& o) const { return !(*this == o); }

    // The name, the size (2 bytes), then bold, italic, colour and alignment (4 bytes each).
    void Serialize(CAlbumArchive& ar)
    {
        ar.Exchange(name);
        ar.Exchange(size);
        ar.Exchange(bold);
        ar.Exchange(italic);
        ar.Exchange(colour);
        ar.Exchange(alignment);
    }

    QString name;         // "フォント名"
    qint16 size = 0;      // "フォントサイズ", points
    qint32 bold = 0;      // "フォントBold", non-zero = bold (a true column reads as -1)
    qint32 italic = 0;    // "フォントItalic"
    qint32 colour = 0;    // "フォントカラー", 0x00BBGGRR
    qint32 alignment = 0; // "配置タイプ"
};
