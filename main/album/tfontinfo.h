#pragma once
// The font of a text element of a layout or an album page, stored in six table columns.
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

    QString name;         // "フォント名"
    qint16 size = 0;      // "フォントサイズ", points
    qint32 bold = 0;      // "フォントBold", non-zero = bold (a true column reads as -1)
    qint32 italic = 0;    // "フォントItalic"
    qint32 colour = 0;    // "フォントカラー", 0x00BBGGRR
    qint32 alignment = 0; // "配置タイプ"
};
