/*
 * Moves values between SQLite and the translator's own forms: Qt strings, Number and JetDateTime.
 * Readers switch on the storage class first; toNumber then tries text as a number before trying it
 * as a stored date. Writers leave either a value or an error on the context, so a caller returns
 * right after a failure. No state is kept between calls.
 */
#include "jetvalue.h"

#include <cmath>

namespace jetsql {

QString rawText(sqlite3_value* v)
{
    // The text call comes before the byte count because it may convert the value to UTF-16, and
    // the count must be of that form.
    const void* p = sqlite3_value_text16(v);
    const int bytes = sqlite3_value_bytes16(v);
    if (!p) return QString();
    return QString(reinterpret_cast<const QChar*>(p), bytes / 2);
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    // SQLITE_TRANSIENT makes SQLite copy the text at once, as s may be gone when the caller
    // returns.
    sqlite3_result_text16(ctx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

void resultDate(sqlite3_context* ctx, const JetDateTime& d)
{
    if (!d.isValid()) {
        sqlite3_result_error(ctx, "Date out of range", -1);
        return;
    }
    resultText(ctx, d.canonical());
}

bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) return true;
    return false;
}

QString numberText(double d)
{
    // Whole values go through qint64, so 3.0 gives "3"; from 1e15 on the exponent form is used and
    // 1e15 gives "1E+15".
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    QString s = QString::number(d, 'g', 15);
    s.replace(QLatin1String("e+"), QLatin1String("E+"));
    s.replace(QLatin1String("e-"), QLatin1String("E-"));
    return s;
}

QString valueText(sqlite3_value* v, bool display)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return numberText(sqlite3_value_double(v));
    case SQLITE_NULL: return QString();
    default: break;
    }
    QString s = rawText(v);
    if (display && IsCanonicalDateText(s)) {
        JetDateTime d;
        if (ParseJetDate(s, false, &d)) return d.display();
    }
    return s;
}

bool parseNumberText(const QString& text, Number* n)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    // Integers are tried first so that i keeps every digit of a value above 2^53, which a double
    // would round.
    const qint64 i = t.toLongLong(&ok);
    if (ok) {
        n->i = i;
        n->d = double(i);
        n->isInt = true;
        return true;
    }
    const double d = t.toDouble(&ok);
    if (!ok) return false;
    n->d = d;
    // i is not written on this path, so it may be read only when isInt is set.
    n->isInt = false;
    return true;
}

bool toNumber(sqlite3_value* v, Number* n)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        n->i = sqlite3_value_int64(v);
        n->d = double(n->i);
        n->isInt = true;
        return true;
    case SQLITE_FLOAT:
        n->d = sqlite3_value_double(v);
        n->isInt = false;
        return true;
    case SQLITE_NULL: return false;
    default: break;
    }
    const QString s = rawText(v);
    if (parseNumberText(s, n)) return true;
    if (IsCanonicalDateText(s)) {
        JetDateTime d;
        if (ParseJetDate(s, false, &d)) {
            n->d = d.toSerial();
            n->isInt = false;
            return true;
        }
    }
    return false;
}

bool toDate(sqlite3_value* v, JetDateTime* d)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        *d = JetDateTime::fromSerial(sqlite3_value_double(v));
        // *d is overwritten even when the serial is out of range, so use it only after true.
        return d->isValid();
    }
    case SQLITE_TEXT: return ParseJetDate(rawText(v), false, d);
    default: return false;
    }
}

void typeMismatch(sqlite3_context* ctx) { sqlite3_result_error(ctx, "Type mismatch", -1); }

bool toInteger(sqlite3_context* ctx, sqlite3_value* v, qint64* out)
{
    Number n;
    if (!toNumber(v, &n)) {
        typeMismatch(ctx);
        return false;
    }
    if (n.isInt) {
        *out = n.i;
        return true;
    }
    // This relies on the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(n.d);  // Jet rounds halves to even
    // qint64 ends near 9.22e18; the bound lies just inside it, so the cast below stays defined.
    if (!std::isfinite(r) || std::fabs(r) > 9.2e18) {
        sqlite3_result_error(ctx, "Overflow", -1);
        return false;
    }
    *out = qint64(r);
    return true;
}

void resultNumber(sqlite3_context* ctx, double d)
{
    // SQLite would turn a NaN result into NULL, hiding the failure.
    if (!std::isfinite(d)) {
        sqlite3_result_error(ctx, "Overflow", -1);
        return;
    }
    sqlite3_result_double(ctx, d);
}

}  // namespace jetsql
