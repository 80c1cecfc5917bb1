#pragma once
// Jet SQL to SQLite SQL. Placeholder until the translator lands: passes the text through and
// registers no functions, so plain SQL works and Jet-only forms fail as SQL errors.
#include <QString>

struct sqlite3;

QString TranslateJetSql(const QString& jetSql);
bool RegisterJetFunctions(sqlite3* db);
