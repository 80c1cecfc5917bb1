#pragma once
// SQLite values as the jet_* functions read and write them (internal to pf_jetsql).
#include "jetdate.h"

#include <QString>

#include <sqlite3.h>

#include <vector>

namespace jetsql {

QString rawText(sqlite3_value* v);
void resultText(sqlite3_context* ctx, const QString& s);
// The stored date form; "Date out of range" for a date Jet cannot hold.
void resultDate(sqlite3_context* ctx, const JetDateTime& d);
void resultNumber(sqlite3_context* ctx, double d);
inline bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
bool anyNull(int argc, sqlite3_value** argv);

// Numbers as Jet writes them: no ".0" on whole numbers, 15 significant digits.
QString numberText(double d);
// The value as text; stored dates in the form Jet shows them when display is set.
QString valueText(sqlite3_value* v, bool display);

struct Number {
    double d = 0;
    qint64 i = 0;
    bool isInt = false;
};

bool parseNumberText(const QString& text, Number* n);
// A number from a value: numbers as they are, numeric texts read, stored dates as Jet's serial.
bool toNumber(sqlite3_value* v, Number* n);
bool toDate(sqlite3_value* v, JetDateTime* d);
void typeMismatch(sqlite3_context* ctx);
// A whole number, halves rounded to even as Jet does; on failure the error is set and false.
bool toInteger(sqlite3_context* ctx, sqlite3_value* v, qint64* out);

struct ScalarFunction {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};
// The date functions (jetdatefunctions.cpp).
const std::vector<ScalarFunction>& DateFunctions();

}  // namespace jetsql
