/*
 * Maps numbers to texts in one shared hash; adding a number again replaces its text.
 */
#include "stringtable.h"

#include <QHash>

namespace StringTable {
static QHash<int, QString>& table()
{
    // Made on the first call, so static initialisers elsewhere can already add texts.
    static QHash<int, QString> t;
    return t;
}

void add(std::initializer_list<std::pair<int, const char*>> entries)
{
    for (const auto& [id, text] : entries) table().insert(id, QString::fromUtf8(text));
}

void add(int id, const QString& text) { table().insert(id, text); }
QString text(int id) { return table().value(id); }
bool contains(int id) { return table().contains(id); }
}  // namespace StringTable
