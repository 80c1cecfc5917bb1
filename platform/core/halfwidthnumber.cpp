#include "halfwidthnumber.h"

namespace rz {
QChar halfWidthNumberChar(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u >= 0xFF10 && u <= 0xFF19) return QChar(u'0' + (u - 0xFF10));
    if (u == 0xFF0E) return QLatin1Char('.');
    if (u == 0xFF0F) return QLatin1Char('/');
    switch (u) {
    case 0xFF0D:  // full-width hyphen-minus
    case 0x30FC:  // long sound mark, what the minus key gives in kana
    case 0x2212:  // minus sign
    case 0x2010:  // hyphens and dashes a method may offer for the key
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0xFE63:
    case 0xFF70:  // half-width long sound mark
        return QLatin1Char('-');
    default:
        return ch;
    }
}

QString halfWidthText(QString text, HalfWidthForm form)
{
    if (form == HalfWidthForm::AsTyped) return text;
    for (QChar& ch : text) {
        const char16_t u = ch.unicode();
        if (form == HalfWidthForm::Date) {
            // What methods commit for "/" (the middle dot, mozc's default) and "." (the
            // ideographic full stop), full or half width.
            if (u == 0x30FB || u == 0xFF65) {
                ch = QLatin1Char('/');
                continue;
            }
            if (u == 0x3002 || u == 0xFF61) {
                ch = QLatin1Char('.');
                continue;
            }
        }
        if (form == HalfWidthForm::Code) {
            if (u >= 0xFF01 && u <= 0xFF5E) {
                ch = QChar(char16_t(u - 0xFF01 + 0x21));
                continue;
            }
            if (u == 0x3000) {
                ch = QLatin1Char(' ');
                continue;
            }
        }
        ch = halfWidthNumberChar(ch);
    }
    return text;
}

QString halfWidthNumberText(QString text) { return halfWidthText(std::move(text), HalfWidthForm::Number); }

QString halfWidthPageText(QString text)
{
    for (QChar& ch : text) {
        switch (ch.unicode()) {
        case 0x301C:  // wave dash
        case 0xFF5E:  // full-width tilde, as some methods give the wave dash
            ch = QLatin1Char('-');
            break;
        case 0xFF0C:
        case 0x3001:
            ch = QLatin1Char(',');
            break;
        case 0x3000:
            ch = QLatin1Char(' ');
            break;
        default:
            ch = halfWidthNumberChar(ch);
        }
    }
    return text;
}
}  // namespace rz
