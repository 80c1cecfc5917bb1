/*
 * Keeps one value in a member chosen by its data type and renders it as text. What is stored
 * through the address from Slot is what ToText renders, so the writer must match that member's
 * type. Types the constructor does not list become -1, for which Slot gives null and ToText an
 * empty string.
 */
#include "itemvalueholder.h"

#include <cstdlib>

ItemValueHolder::ItemValueHolder(int dataType, int width, const QString& dateSeparator)
    : m_width(width), m_dateSeparator(dateSeparator)
{
    switch (dataType) {
    case 1: case 2: case 3: case 4: case 7: case 8: case 10: case 12:
        m_dataType = dataType;
        break;
    default:
        m_dataType = -1;
    }
}

void* ItemValueHolder::Slot()
{
    switch (m_dataType) {
    case 1: return &m_bool;
    case 2: return &m_byte;
    case 3: return &m_short;
    case 4: return &m_long;
    case 7: return &m_double;
    case 8: return &m_date;
    case 10: case 12: return &m_text;
    default: return nullptr;
    }
}

int ItemValueHolder::TextBytes() const { return 2 * std::abs(m_width); }

QString ItemValueHolder::PadNumberText(const QString& text, int width)
{
    const int w = std::abs(width);
    const QList<uint> chars = text.toUcs4();
    // Counted in code points, so the cut cannot split a surrogate pair.
    QString cut = chars.size() > w ? QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), w) : text;
    if (width >= 0) return cut;
    // Only a negative width pads, and the zeros go behind a minus sign: "-5" with width -4 lacks
    // two characters and becomes "-005". A longer text keeps its front: "12345" with width -3
    // becomes "123".
    const int missing = w - int(cut.toUcs4().size());
    if (missing <= 0) return cut;
    const QString zeros(missing, QLatin1Char('0'));
    if (cut.startsWith(QLatin1Char('-'))) return QStringLiteral("-") + zeros + cut.mid(1);
    return zeros + cut;
}

QString ItemValueHolder::ToText()
{
    switch (m_dataType) {
    case 1: m_rendered = QString::number(m_bool ? 1 : 0); break;
    case 2: m_rendered = QString::number(m_byte); break;
    case 3:
    case 4:
        m_rendered = QString::number(m_dataType == 3 ? qint32(m_short) : m_long);
        if (m_width < 0) m_rendered = PadNumberText(m_rendered, m_width);
        break;
    case 7: {
        // Stops once the point is gone, so whole numbers keep their zeros: "2.500000" becomes
        // "2.5" and "100.000000" becomes "100".
        QString s = QString::number(m_double, 'f', 6);
        while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.')))) s.chop(1);
        m_rendered = s;
        break;
    }
    case 8:
        m_rendered = QStringLiteral("%1").arg(m_date.year, 4, 10, QLatin1Char('0')) + m_dateSeparator
            + QStringLiteral("%1").arg(m_date.month, 2, 10, QLatin1Char('0')) + m_dateSeparator
            + QStringLiteral("%1").arg(m_date.day, 2, 10, QLatin1Char('0'));
        break;
    case 10: case 12: m_rendered = m_text; break;
    default: m_rendered.clear();
    }
    return m_rendered;
}
