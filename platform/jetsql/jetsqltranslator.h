#pragma once
// The Jet-to-SQLite rewrite itself (internal to pf_jetsql; jetsql.cpp caches it).
#include "jetsql.h"

#include <QString>

#include <utility>
#include <vector>

namespace jetsql {

// Every name handed to the resolver, with the spelling it gave (the written name when none).
using NameLog = std::vector<std::pair<QString, QString>>;

// Translates one statement, or one condition alone, into result (sql, or error with sql empty)
// and logs the names it resolved.
void Translate(const QString& text, const JetNameResolver& resolver, bool conditionOnly, JetSqlTranslation* result,
               NameLog* names);

}  // namespace jetsql
