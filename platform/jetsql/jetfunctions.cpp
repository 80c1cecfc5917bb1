// The SQLite functions that translated Jet SQL calls (jet_*). Each follows the Jet function of
// the same name; a Null argument gives Null unless Jet says otherwise, and a value Jet cannot
// convert ("Type mismatch") fails the statement with that message.
#include "jetsql.h"

#include "cp932.h"
#include "jetdate.h"

#include <QTimeZone>

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// ---- values ------------------------------------------------------------------------------------

QString rawText(sqlite3_value* v)
{
    const void* p = sqlite3_value_text16(v);
    const int bytes = sqlite3_value_bytes16(v);
    if (!p) return QString();
    return QString(reinterpret_cast<const QChar*>(p), bytes / 2);
}

void resultText(sqlite3_context* ctx, const QString& s)
{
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

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) return true;
    return false;
}

// Numbers as Jet writes them: no ".0" on whole numbers, 15 significant digits.
QString numberText(double d)
{
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    QString s = QString::number(d, 'g', 15);
    s.replace(QLatin1String("e+"), QLatin1String("E+"));
    s.replace(QLatin1String("e-"), QLatin1String("E-"));
    return s;
}

// The value as text; stored dates in the form Jet shows them when display is set.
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

struct Number {
    double d = 0;
    qint64 i = 0;
    bool isInt = false;
};

bool parseNumberText(const QString& text, Number* n)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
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
    n->isInt = false;
    return true;
}

// A number from a value: numbers as they are, numeric texts read, stored dates as Jet's serial.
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
    const double r = std::nearbyint(n.d);  // Jet rounds halves to even
    if (!std::isfinite(r) || std::fabs(r) > 9.2e18) {
        sqlite3_result_error(ctx, "Overflow", -1);
        return false;
    }
    *out = qint64(r);
    return true;
}

void resultNumber(sqlite3_context* ctx, double d)
{
    if (!std::isfinite(d)) {
        sqlite3_result_error(ctx, "Overflow", -1);
        return;
    }
    sqlite3_result_double(ctx, d);
}

// ---- text functions --------------------------------------------------------------------------

void fnStrComp(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    qint64 mode = 0;
    if (argc == 3 && !toInteger(ctx, argv[2], &mode)) return;
    const QString a = valueText(argv[0], false);
    const QString b = valueText(argv[1], false);
    int c;
    if (mode == 0) c = a.compare(b, Qt::CaseSensitive);
    else c = FoldWidth(a).compare(FoldWidth(b), Qt::CaseInsensitive);  // text compare ignores case and width
    sqlite3_result_int(ctx, c < 0 ? -1 : c > 0 ? 1 : 0);
}

void fnCat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    QString s;
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) continue;
        any = true;
        s += valueText(argv[i], true);
    }
    if (!any) return sqlite3_result_null(ctx);
    resultText(ctx, s);
}

void fnAdd(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    const int ta = sqlite3_value_type(argv[0]);
    const int tb = sqlite3_value_type(argv[1]);
    const bool dateA = ta == SQLITE_TEXT && IsCanonicalDateText(rawText(argv[0]));
    const bool dateB = tb == SQLITE_TEXT && IsCanonicalDateText(rawText(argv[1]));
    if (ta == SQLITE_TEXT && tb == SQLITE_TEXT && !(dateA && dateB)) {
        resultText(ctx, rawText(argv[0]) + rawText(argv[1]));
        return;
    }
    Number a, b;
    if (!toNumber(argv[0], &a) || !toNumber(argv[1], &b)) return typeMismatch(ctx);
    if (dateA != dateB) {
        // A date plus a number of days is a date.
        resultDate(ctx, JetDateTime::fromSerial(a.d + b.d));
        return;
    }
    if (a.isInt && b.isInt) {
        qint64 r;
        if (!__builtin_add_overflow(a.i, b.i, &r)) return sqlite3_result_int64(ctx, r);
    }
    resultNumber(ctx, a.d + b.d);
}

bool twoIntegers(sqlite3_context* ctx, sqlite3_value** argv, qint64* a, qint64* b)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return false;
    }
    if (!toInteger(ctx, argv[0], a) || !toInteger(ctx, argv[1], b)) return false;
    if (*b == 0) {
        sqlite3_result_error(ctx, "Division by zero", -1);
        return false;
    }
    return true;
}

void fnIntDiv(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    qint64 a, b;
    if (twoIntegers(ctx, argv, &a, &b)) sqlite3_result_int64(ctx, a / b);
}

void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    qint64 a, b;
    if (twoIntegers(ctx, argv, &a, &b)) sqlite3_result_int64(ctx, a % b);
}

void fnPow(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    Number a, b;
    if (!toNumber(argv[0], &a) || !toNumber(argv[1], &b)) return typeMismatch(ctx);
    resultNumber(ctx, std::pow(a.d, b.d));
}

// Jet's Like: * any run, ? one character, # one digit, [abc] [a-z] [!a-z] one of (not of) a
// list; [*] [?] [#] [[] stand for themselves. Case is ignored.
struct LikeElem {
    enum Kind { Char, Any, Star, Digit, Set } kind = Char;
    QChar c;
    bool negate = false;
    std::vector<std::pair<QChar, QChar>> ranges;
};
using LikePattern = std::vector<LikeElem>;

QChar fold(QChar c) { return c.toCaseFolded(); }

bool compileLike(const QString& p, LikePattern* out)
{
    out->clear();
    for (int i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        LikeElem e;
        if (c == QLatin1Char('*')) {
            if (!out->empty() && out->back().kind == LikeElem::Star) continue;
            e.kind = LikeElem::Star;
        } else if (c == QLatin1Char('?')) {
            e.kind = LikeElem::Any;
        } else if (c == QLatin1Char('#')) {
            e.kind = LikeElem::Digit;
        } else if (c == QLatin1Char('[')) {
            const int close = p.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0) return false;  // Jet: "Invalid pattern string"
            QString body = p.mid(i + 1, close - i - 1);
            i = close;
            e.kind = LikeElem::Set;
            if (body.startsWith(QLatin1Char('!')) && body.size() > 1) {
                e.negate = true;
                body.remove(0, 1);
            }
            for (int k = 0; k < body.size(); ++k) {
                if (k + 2 < body.size() && body[k + 1] == QLatin1Char('-')) {
                    e.ranges.emplace_back(fold(body[k]), fold(body[k + 2]));
                    k += 2;
                } else {
                    e.ranges.emplace_back(fold(body[k]), fold(body[k]));
                }
            }
            if (e.ranges.empty() && !e.negate) {  // "[]" matches the empty string
                continue;
            }
        } else {
            e.c = fold(c);
        }
        out->push_back(std::move(e));
    }
    return true;
}

bool matchOne(const LikeElem& e, QChar c)
{
    switch (e.kind) {
    case LikeElem::Any: return true;
    case LikeElem::Digit: return c.unicode() >= '0' && c.unicode() <= '9';
    case LikeElem::Char: return fold(c) == e.c;
    case LikeElem::Set: {
        const QChar f = fold(c);
        bool in = false;
        for (const auto& [lo, hi] : e.ranges)
            if (f >= lo && f <= hi) in = true;
        return in != e.negate;
    }
    case LikeElem::Star: break;
    }
    return false;
}

bool matchLike(const LikePattern& p, const QString& s)
{
    // Every element but * takes exactly one character: the greedy walk with one back-track
    // point per * is exact.
    size_t pi = 0;
    int si = 0;
    size_t starP = SIZE_MAX;
    int starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi].kind == LikeElem::Star) {
            starP = pi++;
            starS = si;
        } else if (pi < p.size() && matchOne(p[pi], s[si])) {
            ++pi;
            ++si;
        } else if (starP != SIZE_MAX) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi].kind == LikeElem::Star) ++pi;
    return pi == p.size();
}

void fnLike(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 1));
    if (!pattern) {
        auto compiled = std::make_unique<LikePattern>();
        if (!compileLike(valueText(argv[1], false), compiled.get()))
            return sqlite3_result_error(ctx, "Invalid pattern string", -1);
        pattern = compiled.release();
        sqlite3_set_auxdata(ctx, 1, pattern, [](void* p) { delete static_cast<LikePattern*>(p); });
        // set_auxdata may have freed it at once (a pattern that is not constant).
        pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 1));
        if (!pattern) {
            LikePattern again;
            compileLike(valueText(argv[1], false), &again);
            return sqlite3_result_int(ctx, matchLike(again, valueText(argv[0], true)) ? 1 : 0);
        }
    }
    sqlite3_result_int(ctx, matchLike(*pattern, valueText(argv[0], true)) ? 1 : 0);
}

void fnDateArg(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // (column value, text): the text as a stored date when the column holds one.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT
        && IsCanonicalDateText(rawText(argv[0]))) {
        JetDateTime d;
        if (ParseJetDate(rawText(argv[1]), false, &d)) return resultText(ctx, d.canonical());
    }
    sqlite3_result_value(ctx, argv[1]);
}

// (table, column or "#" and its position from 0, text): the text in the stored date form when
// the column is declared as a date (its type names DATE or TIME), else the text unchanged.
void fnDateAssign(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[2]) != SQLITE_TEXT) return sqlite3_result_value(ctx, argv[2]);
    // The answer for this statement's table and column is kept with the statement.
    auto* isDate = static_cast<int*>(sqlite3_get_auxdata(ctx, 1));
    int found = 0;
    if (isDate) {
        found = *isDate;
    } else {
        const QString column = valueText(argv[1], false);
        const bool byPosition = column.startsWith(QLatin1Char('#'));
        sqlite3_stmt* st = nullptr;
        const char* sql = byPosition ? "SELECT type FROM pragma_table_info(?1) WHERE cid = ?2"
                                     : "SELECT type FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE";
        if (sqlite3_prepare_v2(sqlite3_context_db_handle(ctx), sql, -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray table = valueText(argv[0], false).toUtf8();
            sqlite3_bind_text(st, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
            if (byPosition) {
                sqlite3_bind_int(st, 2, column.mid(1).toInt());
            } else {
                const QByteArray c = column.toUtf8();
                sqlite3_bind_text(st, 2, c.constData(), int(c.size()), SQLITE_TRANSIENT);
            }
            if (sqlite3_step(st) == SQLITE_ROW) {
                const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toUpper();
                found = type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")) ? 1 : 0;
            }
        }
        sqlite3_finalize(st);
        sqlite3_set_auxdata(ctx, 1, new int(found), [](void* p) { delete static_cast<int*>(p); });
    }
    if (found) {
        JetDateTime d;
        if (ParseJetDate(rawText(argv[2]), false, &d)) return resultText(ctx, d.canonical());
    }
    sqlite3_result_value(ctx, argv[2]);
}

void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    qint64 n;
    if (isNull(argv[1])) return sqlite3_result_null(ctx);
    if (!toInteger(ctx, argv[1], &n)) return;
    if (n < 0) return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    resultText(ctx, valueText(argv[0], true).right(int(std::min<qint64>(n, INT_MAX))));
}

void fnUCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    resultText(ctx, valueText(argv[0], true).toUpper());
}

void fnLCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    resultText(ctx, valueText(argv[0], true).toLower());
}

void fnAsc(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const QString s = valueText(argv[0], true);
    if (s.isEmpty()) return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    // The code page 932 code, a double-byte one read as a signed 16-bit number as Jet does.
    int len = s[0].isHighSurrogate() && s.size() > 1 ? 2 : 1;
    bool ok = false;
    const QByteArray b = cp932::encode(s.left(len), &ok);
    if (!ok || b.isEmpty()) return sqlite3_result_int(ctx, '?');
    if (b.size() == 1) return sqlite3_result_int(ctx, uchar(b[0]));
    sqlite3_result_int(ctx, int(qint16(quint16((uchar(b[0]) << 8) | uchar(b[1])))));
}

void fnChr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    qint64 n;
    if (!toInteger(ctx, argv[0], &n)) return;
    if (n < -32768 || n > 65535) return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    const quint16 code = quint16(n);
    QByteArray bytes;
    if (code < 256) bytes.append(char(code));
    else bytes.append(char(code >> 8)).append(char(code & 0xFF));
    bool ok = false;
    const QString s = cp932::decode(bytes, &ok);
    if (!ok || s.isEmpty()) return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    resultText(ctx, s);
}

void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return sqlite3_result_value(ctx, argv[0]);
    // The leading number, blanks anywhere ignored; 0 when there is none.
    QString s = rawText(argv[0]);
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('\t'));
    s.remove(QLatin1Char('\n'));
    s.remove(QLatin1Char('\r'));
    if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) || s.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        const int base = s[1].toUpper() == QLatin1Char('H') ? 16 : 8;
        int k = 2;
        while (k < s.size() && s[k].unicode() < 128 && QString(s[k]).toInt(nullptr, base) >= 0) {
            bool ok = false;
            QString(s[k]).toInt(&ok, base);
            if (!ok) break;
            ++k;
        }
        bool ok = false;
        const qint64 v = s.mid(2, k - 2).toLongLong(&ok, base);
        return sqlite3_result_double(ctx, ok ? double(v) : 0.0);
    }
    int k = 0;
    if (k < s.size() && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-'))) ++k;
    const int digitsFrom = k;
    while (k < s.size() && s[k].unicode() < 128 && s[k].isDigit()) ++k;
    if (k < s.size() && s[k] == QLatin1Char('.')) {
        ++k;
        while (k < s.size() && s[k].unicode() < 128 && s[k].isDigit()) ++k;
    }
    if (k == digitsFrom) return sqlite3_result_double(ctx, 0.0);
    int end = k;
    if (k < s.size() && (s[k].toUpper() == QLatin1Char('E') || s[k].toUpper() == QLatin1Char('D'))) {
        int e = k + 1;
        if (e < s.size() && (s[e] == QLatin1Char('+') || s[e] == QLatin1Char('-'))) ++e;
        if (e < s.size() && s[e].unicode() < 128 && s[e].isDigit()) {
            while (e < s.size() && s[e].unicode() < 128 && s[e].isDigit()) ++e;
            end = e;
        }
    }
    QString num = s.left(end);
    num.replace(QLatin1Char('d'), QLatin1Char('e'));
    num.replace(QLatin1Char('D'), QLatin1Char('e'));
    bool ok = false;
    const double d = num.toDouble(&ok);
    sqlite3_result_double(ctx, ok ? d : 0.0);
}

void fnCStr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    resultText(ctx, valueText(argv[0], true));
}

void convertInteger(sqlite3_context* ctx, sqlite3_value* v, qint64 lo, qint64 hi)
{
    if (isNull(v)) return sqlite3_result_null(ctx);
    qint64 i;
    if (!toInteger(ctx, v, &i)) return;
    if (i < lo || i > hi) return sqlite3_result_error(ctx, "Overflow", -1);
    sqlite3_result_int64(ctx, i);
}

void fnCLng(sqlite3_context* ctx, int, sqlite3_value** argv) { convertInteger(ctx, argv[0], INT32_MIN, INT32_MAX); }
void fnCInt(sqlite3_context* ctx, int, sqlite3_value** argv) { convertInteger(ctx, argv[0], -32768, 32767); }

void fnCDbl(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    Number n;
    if (!toNumber(argv[0], &n)) return typeMismatch(ctx);
    sqlite3_result_double(ctx, n.d);
}

// ---- dates -------------------------------------------------------------------------------------

bool argDate(sqlite3_context* ctx, sqlite3_value* v, JetDateTime* d)
{
    if (isNull(v)) {
        sqlite3_result_null(ctx);
        return false;
    }
    if (!toDate(v, d)) {
        typeMismatch(ctx);
        return false;
    }
    return true;
}

void fnCDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    JetDateTime d;
    if (argDate(ctx, argv[0], &d)) resultDate(ctx, d);
}

void fnDateValue(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    JetDateTime d;
    if (!argDate(ctx, argv[0], &d)) return;
    d.hour = d.minute = d.second = 0;
    resultDate(ctx, d);
}

void fnTimeValue(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    JetDateTime d;
    if (!argDate(ctx, argv[0], &d)) return;
    d.year = 1899;
    d.month = 12;
    d.day = 30;
    resultDate(ctx, d);
}

void fnNow(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultDate(ctx, JetDateTime::fromDateTime(QDateTime::currentDateTime()));
}

void fnToday(sqlite3_context* ctx, int, sqlite3_value**)
{
    JetDateTime d = JetDateTime::fromDateTime(QDateTime::currentDateTime());
    d.hour = d.minute = d.second = 0;
    resultDate(ctx, d);
}

void fnTime(sqlite3_context* ctx, int, sqlite3_value**)
{
    JetDateTime d = JetDateTime::fromDateTime(QDateTime::currentDateTime());
    d.year = 1899;
    d.month = 12;
    d.day = 30;
    resultDate(ctx, d);
}

template <int JetDateTime::*Field>
void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    JetDateTime d;
    if (argDate(ctx, argv[0], &d)) sqlite3_result_int(ctx, d.*Field);
}

void fnWeekday(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    JetDateTime d;
    if (!argDate(ctx, argv[0], &d)) return;
    qint64 first = 1;  // Sunday
    if (argc == 2 && !isNull(argv[1]) && !toInteger(ctx, argv[1], &first)) return;
    if (first == 0) first = 1;
    if (first < 1 || first > 7) return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    const int sundayBased = QDate(d.year, d.month, d.day).dayOfWeek() % 7 + 1;  // Sunday 1 .. Saturday 7
    sqlite3_result_int(ctx, int((sundayBased - first + 7) % 7 + 1));
}

QDateTime utc(const JetDateTime& d)
{
    return QDateTime(QDate(d.year, d.month, d.day), QTime(d.hour, d.minute, d.second), Qt::UTC);
}

void fnDateSerial(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    qint64 y, m, dd;
    if (!toInteger(ctx, argv[0], &y) || !toInteger(ctx, argv[1], &m) || !toInteger(ctx, argv[2], &dd)) return;
    if (y >= 0 && y < 30) y += 2000;
    else if (y >= 30 && y < 100) y += 1900;
    if (y < 100 || y > 9999 || std::llabs(m) > 200000 || std::llabs(dd) > 4000000)
        return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    // Months and days beyond their range carry over, as in DateSerial(2024, 13, 0).
    const QDate date = QDate(int(y), 1, 1).addMonths(int(m - 1)).addDays(dd - 1);
    JetDateTime r;
    r.year = date.year();
    r.month = date.month();
    r.day = date.day();
    resultDate(ctx, r);
}

void fnDateAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const QString iv = valueText(argv[0], false).toLower();
    qint64 n;
    if (!toInteger(ctx, argv[1], &n)) return;
    JetDateTime d;
    if (!argDate(ctx, argv[2], &d)) return;
    QDateTime t = utc(d);
    if (iv == QLatin1String("yyyy")) t = t.addYears(int(n));
    else if (iv == QLatin1String("q")) t = t.addMonths(int(n * 3));
    else if (iv == QLatin1String("m")) t = t.addMonths(int(n));
    else if (iv == QLatin1String("y") || iv == QLatin1String("d") || iv == QLatin1String("w")) t = t.addDays(n);
    else if (iv == QLatin1String("ww")) t = t.addDays(n * 7);
    else if (iv == QLatin1String("h")) t = t.addSecs(n * 3600);
    else if (iv == QLatin1String("n")) t = t.addSecs(n * 60);
    else if (iv == QLatin1String("s")) t = t.addSecs(n);
    else return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    resultDate(ctx, JetDateTime::fromDateTime(t));
}

void fnDateDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const QString iv = valueText(argv[0], false).toLower();
    JetDateTime a, b;
    if (!argDate(ctx, argv[1], &a) || !argDate(ctx, argv[2], &b)) return;
    const QDate da(a.year, a.month, a.day), db(b.year, b.month, b.day);
    // Boundaries crossed, as Jet counts them.
    auto floorDiv = [](qint64 x, qint64 y) { return x >= 0 ? x / y : -((-x + y - 1) / y); };
    const qint64 sa = qint64(QDate(1899, 12, 30).daysTo(da)) * 86400 + a.hour * 3600 + a.minute * 60 + a.second;
    const qint64 sb = qint64(QDate(1899, 12, 30).daysTo(db)) * 86400 + b.hour * 3600 + b.minute * 60 + b.second;
    qint64 r;
    if (iv == QLatin1String("yyyy")) r = b.year - a.year;
    else if (iv == QLatin1String("q")) r = (b.year * 4 + (b.month - 1) / 3) - (a.year * 4 + (a.month - 1) / 3);
    else if (iv == QLatin1String("m")) r = (b.year * 12 + b.month) - (a.year * 12 + a.month);
    else if (iv == QLatin1String("y") || iv == QLatin1String("d")) r = da.daysTo(db);
    else if (iv == QLatin1String("w")) r = da.daysTo(db) / 7;
    else if (iv == QLatin1String("ww")) {
        const QDate wa = da.addDays(-(da.dayOfWeek() % 7)), wb = db.addDays(-(db.dayOfWeek() % 7));
        r = wa.daysTo(wb) / 7;
    } else if (iv == QLatin1String("h")) r = floorDiv(sb, 3600) - floorDiv(sa, 3600);
    else if (iv == QLatin1String("n")) r = floorDiv(sb, 60) - floorDiv(sa, 60);
    else if (iv == QLatin1String("s")) r = sb - sa;
    else return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    sqlite3_result_int64(ctx, r);
}

// Format: the date codes (yyyy yy m mm mmm d dd h hh n nn s ss, "..." and \x literal) and the
// number codes 0 # . , % of one section; other format names give the value's text.
QString formatDate(const JetDateTime& d, const QString& f)
{
    static const char* const kMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                                         "August", "September", "October", "November", "December"};
    QString out;
    bool afterHour = false;
    int i = 0;
    auto run = [&](QChar c) {
        int k = i;
        while (k < f.size() && f[k].toLower() == c) ++k;
        const int len = k - i;
        i = k;
        return len;
    };
    while (i < f.size()) {
        const QChar c = f[i].toLower();
        if (c == QLatin1Char('"')) {
            const int close = f.indexOf(QLatin1Char('"'), i + 1);
            out += f.mid(i + 1, close < 0 ? -1 : close - i - 1);
            i = close < 0 ? int(f.size()) : close + 1;
        } else if (c == QLatin1Char('\\') && i + 1 < f.size()) {
            out += f[i + 1];
            i += 2;
        } else if (c == QLatin1Char('y')) {
            const int len = run(c);
            out += len >= 3 ? QString::asprintf("%04d", d.year) : QString::asprintf("%02d", d.year % 100);
        } else if (c == QLatin1Char('m')) {
            const int len = run(c);
            if (afterHour && len <= 2) out += QString::asprintf(len == 2 ? "%02d" : "%d", d.minute);
            else if (len >= 4) out += QLatin1String(kMonths[d.month - 1]);
            else if (len == 3) out += QLatin1String(kMonths[d.month - 1]).left(3);
            else out += QString::asprintf(len == 2 ? "%02d" : "%d", d.month);
            afterHour = false;
        } else if (c == QLatin1Char('d')) {
            const int len = run(c);
            out += QString::asprintf(len >= 2 ? "%02d" : "%d", d.day);
        } else if (c == QLatin1Char('h')) {
            const int len = run(c);
            out += QString::asprintf(len >= 2 ? "%02d" : "%d", d.hour);
            afterHour = true;
            continue;
        } else if (c == QLatin1Char('n')) {
            const int len = run(c);
            out += QString::asprintf(len >= 2 ? "%02d" : "%d", d.minute);
        } else if (c == QLatin1Char('s')) {
            const int len = run(c);
            out += QString::asprintf(len >= 2 ? "%02d" : "%d", d.second);
        } else {
            out += f[i++];  // a separator keeps "h:m" reading m as minutes
            continue;
        }
        afterHour = false;
    }
    return out;
}

QString formatNumber(double v, QString f)
{
    const int sep = f.indexOf(QLatin1Char(';'));
    if (sep >= 0) {
        // Second section for negative numbers (written without the sign).
        const QStringList sections = f.split(QLatin1Char(';'));
        if (v < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
            f = sections[1];
            v = -v;
        } else {
            f = sections[0];
        }
    }
    int firstPh = -1, lastPh = -1;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (firstPh < 0) firstPh = i;
            lastPh = i;
        }
    }
    if (firstPh < 0) return f;
    const QString prefix = f.left(firstPh), suffix = f.mid(lastPh + 1), body = f.mid(firstPh, lastPh - firstPh + 1);
    if (suffix.contains(QLatin1Char('%'))) v *= 100;
    const int dot = body.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString fracPart = dot < 0 ? QString() : body.mid(dot + 1);
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int maxFrac = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    const bool thousands = intPart.contains(QLatin1Char(','));
    QString digits = QString::number(std::fabs(v), 'f', maxFrac);
    QString ip = digits, fp;
    if (const int d = int(digits.indexOf(QLatin1Char('.'))); d >= 0) {
        ip = digits.left(d);
        fp = digits.mid(d + 1);
    }
    while (fp.size() > minFrac && fp.endsWith(QLatin1Char('0'))) fp.chop(1);
    if (ip == QLatin1String("0") && minInt == 0) ip.clear();
    while (ip.size() < minInt) ip.prepend(QLatin1Char('0'));
    if (thousands) {
        for (int k = int(ip.size()) - 3; k > 0; k -= 3) ip.insert(k, QLatin1Char(','));
    }
    QString r = ip;
    if (!fp.isEmpty() || (dot >= 0 && minFrac > 0)) r += QLatin1Char('.') + fp;
    bool nonZero = false;
    for (const QChar c : r)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) nonZero = true;
    const bool negative = v < 0 && nonZero;
    return (negative ? QStringLiteral("-") : QString()) + prefix + r + suffix;
}

void fnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const QString f = argc > 1 && !isNull(argv[1]) ? valueText(argv[1], false) : QString();
    if (f.isEmpty()) return resultText(ctx, valueText(argv[0], true));
    const QString lf = f.toLower();
    JetDateTime d;
    const int type = sqlite3_value_type(argv[0]);
    const bool isDateText = type == SQLITE_TEXT && ParseJetDate(rawText(argv[0]), false, &d);
    if (lf == QLatin1String("short date") || lf == QLatin1String("general date") || lf == QLatin1String("long date")) {
        if (!isDateText) return resultText(ctx, valueText(argv[0], true));
        if (lf == QLatin1String("general date")) return resultText(ctx, d.display());
        return resultText(ctx, formatDate(d, lf == QLatin1String("long date") ? QStringLiteral("yyyy\"年\"m\"月\"d\"日\"") : QStringLiteral("yyyy/mm/dd")));
    }
    if (isDateText) {
        Number n;
        if (!parseNumberText(rawText(argv[0]), &n)) return resultText(ctx, formatDate(d, f));
    }
    Number n;
    if (toNumber(argv[0], &n)) return resultText(ctx, formatNumber(n.d, f));
    resultText(ctx, valueText(argv[0], true));
}

// ---- numbers -----------------------------------------------------------------------------------

void fnSpace(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    qint64 n;
    if (!toInteger(ctx, argv[0], &n)) return;
    if (n < 0 || n > 1000000) return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    resultText(ctx, QString(int(n), QLatin1Char(' ')));
}

void fnString(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    qint64 n;
    if (!toInteger(ctx, argv[0], &n)) return;
    if (n < 0 || n > 1000000) return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    QChar c;
    if (sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        const QString s = rawText(argv[1]);
        if (s.isEmpty()) return sqlite3_result_error(ctx, "Invalid procedure call", -1);
        c = s[0];
    } else {
        qint64 code;
        if (!toInteger(ctx, argv[1], &code)) return;
        c = QChar(char16_t(code & 0xFF));
    }
    resultText(ctx, QString(int(n), c));
}

void resultWhole(sqlite3_context* ctx, double d)
{
    if (std::fabs(d) < 9e18) sqlite3_result_int64(ctx, qint64(d));
    else resultNumber(ctx, d);
}

template <double (*Op)(double)>
void fnWhole(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    Number n;
    if (!toNumber(argv[0], &n)) return typeMismatch(ctx);
    if (n.isInt) return sqlite3_result_int64(ctx, n.i);
    resultWhole(ctx, Op(n.d));
}

double floorOp(double d) { return std::floor(d); }
double truncOp(double d) { return std::trunc(d); }

void fnSgn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    Number n;
    if (!toNumber(argv[0], &n)) return typeMismatch(ctx);
    sqlite3_result_int(ctx, n.d > 0 ? 1 : n.d < 0 ? -1 : 0);
}

void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Number n;
    if (!toNumber(argv[0], &n)) return typeMismatch(ctx);
    qint64 places = 0;
    if (argc == 2 && !toInteger(ctx, argv[1], &places)) return;
    if (places < 0 || places > 15) return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    if (places == 0) {
        if (n.isInt) return sqlite3_result_int64(ctx, n.i);
        return resultWhole(ctx, std::nearbyint(n.d));  // halves to even, as Jet rounds
    }
    const double scale = std::pow(10.0, double(places));
    resultNumber(ctx, std::nearbyint(n.d * scale) / scale);
}

void fnInStr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // (start, text, sought, compare)
    if (isNull(argv[1]) || isNull(argv[2])) return sqlite3_result_null(ctx);
    qint64 start = 1, mode = 1;
    if (isNull(argv[0])) return sqlite3_result_error(ctx, "Invalid use of Null", -1);
    if (!toInteger(ctx, argv[0], &start)) return;
    if (!isNull(argv[3]) && !toInteger(ctx, argv[3], &mode)) return;
    if (start < 1) return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    const QString s = valueText(argv[1], true);
    const QString t = valueText(argv[2], true);
    if (start > s.size()) return sqlite3_result_int(ctx, 0);
    if (t.isEmpty()) return sqlite3_result_int64(ctx, start);
    const qsizetype at = mode == 0 ? s.indexOf(t, start - 1, Qt::CaseSensitive)
                                   : FoldWidth(s).indexOf(FoldWidth(t), start - 1, Qt::CaseInsensitive);
    sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
}

// ---- First / Last ------------------------------------------------------------------------------

struct Pick {
    sqlite3_value* value;
    bool seen;
};

template <bool Last>
void pickStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* p = static_cast<Pick*>(sqlite3_aggregate_context(ctx, sizeof(Pick)));
    if (!p) return sqlite3_result_error_nomem(ctx);
    if (p->seen && !Last) return;
    if (p->value) sqlite3_value_free(p->value);
    p->value = sqlite3_value_dup(argv[0]);
    p->seen = true;
}

void pickFinal(sqlite3_context* ctx)
{
    auto* p = static_cast<Pick*>(sqlite3_aggregate_context(ctx, 0));
    if (!p || !p->value) return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, p->value);
    sqlite3_value_free(p->value);
    p->value = nullptr;
}

}  // namespace

bool RegisterJetFunctions(sqlite3* db)
{
    if (!db) return false;
    struct Scalar {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        bool deterministic;
    };
    static const Scalar kScalars[] = {
        {"jet_strcomp", 2, fnStrComp, true}, {"jet_strcomp", 3, fnStrComp, true}, {"jet_cat", -1, fnCat, true},
        {"jet_add", 2, fnAdd, true}, {"jet_idiv", 2, fnIntDiv, true}, {"jet_mod", 2, fnMod, true},
        {"jet_pow", 2, fnPow, true}, {"jet_like", 2, fnLike, true}, {"jet_datearg", 2, fnDateArg, true},
        {"jet_dateassign", 3, fnDateAssign, false},
        {"jet_right", 2, fnRight, true}, {"jet_ucase", 1, fnUCase, true}, {"jet_lcase", 1, fnLCase, true},
        {"jet_asc", 1, fnAsc, true}, {"jet_chr", 1, fnChr, true}, {"jet_val", 1, fnVal, true},
        {"jet_cstr", 1, fnCStr, true}, {"jet_clng", 1, fnCLng, true}, {"jet_cint", 1, fnCInt, true},
        {"jet_cdbl", 1, fnCDbl, true}, {"jet_cdate", 1, fnCDate, true}, {"jet_datevalue", 1, fnDateValue, true},
        {"jet_timevalue", 1, fnTimeValue, true}, {"jet_now", 0, fnNow, false}, {"jet_today", 0, fnToday, false},
        {"jet_time", 0, fnTime, false}, {"jet_year", 1, fnDatePart<&JetDateTime::year>, true},
        {"jet_month", 1, fnDatePart<&JetDateTime::month>, true}, {"jet_day", 1, fnDatePart<&JetDateTime::day>, true},
        {"jet_hour", 1, fnDatePart<&JetDateTime::hour>, true}, {"jet_minute", 1, fnDatePart<&JetDateTime::minute>, true},
        {"jet_second", 1, fnDatePart<&JetDateTime::second>, true}, {"jet_weekday", 1, fnWeekday, true},
        {"jet_weekday", 2, fnWeekday, true}, {"jet_dateserial", 3, fnDateSerial, true},
        {"jet_dateadd", 3, fnDateAdd, true}, {"jet_datediff", 3, fnDateDiff, true}, {"jet_format", 1, fnFormat, true},
        {"jet_format", 2, fnFormat, true}, {"jet_space", 1, fnSpace, true}, {"jet_string", 2, fnString, true},
        {"jet_int", 1, fnWhole<floorOp>, true}, {"jet_fix", 1, fnWhole<truncOp>, true}, {"jet_sgn", 1, fnSgn, true},
        {"jet_round", 1, fnRound, true}, {"jet_round", 2, fnRound, true}, {"jet_instr", 4, fnInStr, true},
    };
    for (const Scalar& s : kScalars) {
        const int flags = SQLITE_UTF8 | (s.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(db, s.name, s.args, flags, nullptr, s.fn, nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    }
    if (sqlite3_create_function_v2(db, "jet_first", 1, SQLITE_UTF8, nullptr, nullptr, pickStep<false>, pickFinal, nullptr) != SQLITE_OK
        || sqlite3_create_function_v2(db, "jet_last", 1, SQLITE_UTF8, nullptr, nullptr, pickStep<true>, pickFinal, nullptr) != SQLITE_OK)
        return false;
    // Translated statements write every text in '...': a "..." that is no name is a mistake.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    return true;
}
