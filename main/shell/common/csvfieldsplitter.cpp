/*
 * Finds one comma-separated field by scanning the kept line from its start on each call.
 */
#include "csvfieldsplitter.h"

#include "cp932.h"

int CCsvFieldSplitter::SetLine(const QString& text)
{
    m_line = text;
    return cp932::byteLength(m_line) + 1;
}

QString CCsvFieldSplitter::GetField(int n)
{
    if (n <= 0) {
        m_field = m_line;
        return m_field;
    }
    const QChar cr(u'\r');
    // With the line "a,b,c" and n = 2 the loop leaves i at 2, just past the first comma, and end
    // then stops at 3.
    qsizetype i = 0;
    // Skip n - 1 fields; a carriage return ends the line.
    for (int commas = 0; commas < n - 1; ++i) {
        if (i >= m_line.size() || m_line.at(i) == cr) {
            m_field.clear();
            return m_field;
        }
        if (m_line.at(i) == u',') ++commas;
    }
    qsizetype end = i;
    while (end < m_line.size() && m_line.at(end) != u',' && m_line.at(end) != cr) ++end;
    m_field = m_line.mid(i, end - i);
    return m_field;
}
