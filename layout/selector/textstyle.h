#pragma once
// The style with which the layout program draws and measures a text (DrawFontText,
// MeasureFontText): colours as stored in the layout tables (0x00BBGGRR), rotation in tenths of a
// degree counter-clockwise, the platform's text-alignment flags, sizes in twips.
#include <QColor>
#include <QString>

struct TextStyle {
    // Text-alignment flags: horizontal left 0, right 2, centre 6; vertical top 0, bottom 8,
    // base line 24. 256 added: the text is centred on the point across its base line.
    enum : int { AlignLeft = 0, AlignRight = 2, AlignCenter = 6, AlignTop = 0, AlignBottom = 8, AlignBaseline = 24,
                 AlignMiddle = 256 };

    qint32 color = 0;          // text colour (transparent), background colour (opaque)
    qint32 opaqueTextColor = 0xFFFFFF;
    bool opaque = false;
    int angle = 0;             // tenths of a degree
    int alignment = AlignLeft;
    QString fontName;
    float width = 0;           // twips; 0 = the font's own
    float height = 0;          // twips, the em height
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
};

// 0x00BBGGRR as stored by the layout tables.
inline QColor StoredColor(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}
