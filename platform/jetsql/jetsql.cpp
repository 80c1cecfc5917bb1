#include "jetsql.h"

QString TranslateJetSql(const QString& jetSql) { return jetSql; }

bool RegisterJetFunctions(sqlite3*) { return true; }
