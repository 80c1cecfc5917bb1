#pragma once
// The numbered string table: fixed texts are shown by number. Each program registers its own
// table at start (and tests register what they need); an unknown number gives an empty text.
#include <QString>
#include <initializer_list>
#include <utility>

namespace StringTable {
void add(std::initializer_list<std::pair<int, const char*>> entries);  // UTF-8 texts
void add(int id, const QString& text);
QString text(int id);
bool contains(int id);
}  // namespace StringTable

// Shorthand used where a Part says "string N".
inline QString LoadResString(int id) { return StringTable::text(id); }
