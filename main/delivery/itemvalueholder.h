#pragma once
// ItemValueHolder: one item value of any of the standards' data types with its text form, as the
// delivery XML writes it. The holder's Slot() is the storage a value read takes
// (itemvaluerecord.h); ToText renders what was read:
//   1 "1"/"0"; 2 decimal; 3, 4 decimal, zero-padded to |Width| characters when Width is
//   negative (a leading "-" stays in front); 7 decimal without trailing zeros; 8 year, month and
//   day joined by DateSeparator ("%04d", "%02d", "%02d"); 10, 12 the text; any other type the
//   empty text.
// One holder serves one node write. Any thread.
#include "itemvaluerecord.h"

#include <QString>

class ItemValueHolder {
public:
    ItemValueHolder(int dataType, int width, const QString& dateSeparator);

    // The storage of the held type (null for a type without one).
    void* Slot();
    // Code page 932 bytes a text read may give: the value and its terminator fit 2 x |Width| + 1.
    int TextBytes() const;
    int DataType() const { return m_dataType; }
    bool IsText() const { return m_dataType == 10 || m_dataType == 12; }

    QString ToText();
    const QString& RenderedText() const { return m_rendered; }

    // The text cut to |width| characters and, for a negative width, filled with "0" on the left
    // up to |width| characters, after a leading "-".
    static QString PadNumberText(const QString& text, int width);

private:
    int m_dataType;
    int m_width;
    QString m_dateSeparator;
    qint32 m_bool = 0;
    quint8 m_byte = 0;
    qint16 m_short = 0;
    qint32 m_long = 0;
    double m_double = 0;
    DbDateTime m_date;
    QString m_text;
    QString m_rendered;
};
