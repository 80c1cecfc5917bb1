/*
 * Cuts a line at each separator character in one pass and keeps the pieces, the one after the last
 * separator included, until the next Split.
 */
#include "csvsplitter.h"

int CCsvSplitter::Split(const QString& line, int /*quoteFlag*/)
{
    m_fields.clear();
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (m_separators.contains(line.at(i))) {
            m_fields.append(line.mid(start, i - start));
            start = i + 1;
        }
    }
    m_fields.append(line.mid(start));
    return 1;
}

QString CCsvSplitter::GetField(int index) const
{
    if (index < 0 || index >= m_fields.size()) return {};
    return m_fields.at(index);
}
