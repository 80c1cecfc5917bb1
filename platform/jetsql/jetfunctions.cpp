// The SQLite functions that translated Jet SQL calls (jet_*). Each follows the Jet function of
// the same name; a Null argument gives Null unless Jet says otherwise, and a value Jet cannot
// convert ("Type mismatch") fails the statement with that message. The date functions are in
// jetdatefunctions.cpp.
#include "jetsql.h"

#include "cp932.h"
#include "jetvalue.h"

#include <cmath>
#include <climits>
#include <memory>
#include <vector>

using namespace jetsql;

namespace {

// ---- text functions --------------------------------------------------------------------------

void fnStrComp(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // The third argument is optional, but when given as Null it makes the result Null like the
    // others.
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    qint64 mode = 0;
    if (argc == 3 && !toInteger(ctx, argv[2], &mode)) return;
    const QString a = valueText(argv[0], false);
    const QString b = valueText(argv[1], false);
    int c;
    // Mode 0, also the default, compares exact characters. Any other mode takes the text
    // comparison.
    if (mode == 0) c = a.compare(b, Qt::CaseSensitive);
    else c = FoldWidth(a).compare(FoldWidth(b), Qt::CaseInsensitive);  // text compare ignores case and width
    // QString::compare promises only the sign, so it is reduced to -1, 0 or 1.
    sqlite3_result_int(ctx, c < 0 ? -1 : c > 0 ? 1 : 0);
}

void fnCat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    QString s;
    // A Null part counts as empty text as long as some other part is not Null: "a" and Null give
    // "a". Only when no part has a value is the result Null, which differs from fnAdd, where one
    // Null is enough.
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
    // Two texts are joined, so "1" and "2" give "12", while the number 1 and the text "2" go on to
    // be added as numbers. Two stored dates are the exception and are added too.
    if (ta == SQLITE_TEXT && tb == SQLITE_TEXT && !(dateA && dateB)) {
        resultText(ctx, rawText(argv[0]) + rawText(argv[1]));
        return;
    }
    Number a, b;
    if (!toNumber(argv[0], &a) || !toNumber(argv[1], &b)) return typeMismatch(ctx);
    // Exactly one side is a date, and the other cannot be text, as that case was joined above.
    // 2024-03-05 00:00:00 plus 1 is 2024-03-06 00:00:00; a fraction moves the time.
    if (dateA != dateB) {
        // A date plus a number of days is a date.
        resultDate(ctx, JetDateTime::fromSerial(a.d + b.d));
        return;
    }
    if (a.isInt && b.isInt) {
        qint64 r;
        // The builtin returns true on overflow. The sum is then made in floating point below,
        // losing digits instead of wrapping round.
        if (!__builtin_add_overflow(a.i, b.i, &r)) return sqlite3_result_int64(ctx, r);
    }
    resultNumber(ctx, a.d + b.d);
}

// Shared by integer division and Mod. When it returns false the result or error is already set and
// the caller must do nothing more.
bool twoIntegers(sqlite3_context* ctx, sqlite3_value** argv, qint64* a, qint64* b)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return false;
    }
    if (!toInteger(ctx, argv[0], a) || !toInteger(ctx, argv[1], b)) return false;
    // Tested after the conversion, so a divisor that only becomes 0 as an integer is caught as
    // well.
    if (*b == 0) {
        sqlite3_result_error(ctx, "Division by zero", -1);
        return false;
    }
    return true;
}

void fnIntDiv(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    qint64 a, b;
    // Division drops the fraction toward zero: -7 by 2 gives -3.
    if (twoIntegers(ctx, argv, &a, &b)) sqlite3_result_int64(ctx, a / b);
}

void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    qint64 a, b;
    // The remainder takes the sign of the first operand: -7 Mod 2 gives -1.
    if (twoIntegers(ctx, argv, &a, &b)) sqlite3_result_int64(ctx, a % b);
}

void fnPow(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    Number a, b;
    if (!toNumber(argv[0], &a) || !toNumber(argv[1], &b)) return typeMismatch(ctx);
    // Worked out in floating point even when both operands are integers.
    resultNumber(ctx, std::pow(a.d, b.d));
}

// Jet's Like: * any run, ? one character, # one digit, [abc] [a-z] [!a-z] one of (not of) a
// list; [*] [?] [#] [[] stand for themselves. Case is ignored.
struct LikeElem {
    // The kind decides which fields count: c for Char, ranges and negate for Set. The other kinds
    // use none of them.
    enum Kind { Char, Any, Star, Digit, Set } kind = Char;
    QChar c;
    bool negate = false;
    // Inclusive pairs, already folded. A single character is a pair with equal ends.
    std::vector<std::pair<QChar, QChar>> ranges;
};
using LikePattern = std::vector<LikeElem>;

// Pattern and text must both go through this same folding, or letters that differ only in case
// would stop matching.
QChar fold(QChar c) { return c.toCaseFolded(); }

// Turns the pattern into a list of elements for matchLike. Returns false only for a "[" without a
// closing "]".
bool compileLike(const QString& p, LikePattern* out)
{
    out->clear();
    for (int i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        LikeElem e;
        if (c == QLatin1Char('*')) {
            // Several stars in a row match the same as one, so only the first is kept.
            if (!out->empty() && out->back().kind == LikeElem::Star) continue;
            e.kind = LikeElem::Star;
        } else if (c == QLatin1Char('?')) {
            e.kind = LikeElem::Any;
        } else if (c == QLatin1Char('#')) {
            e.kind = LikeElem::Digit;
        } else if (c == QLatin1Char('[')) {
            // The first "]" ends the list, so a list cannot contain that character. Outside a list
            // it is an ordinary character.
            const int close = p.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0) return false;  // Jet: "Invalid pattern string"
            QString body = p.mid(i + 1, close - i - 1);
            i = close;
            e.kind = LikeElem::Set;
            // A lone "!" is not a negation: "[!]" matches an exclamation mark.
            if (body.startsWith(QLatin1Char('!')) && body.size() > 1) {
                e.negate = true;
                body.remove(0, 1);
            }
            for (int k = 0; k < body.size(); ++k) {
                // A hyphen makes a range only with a character on both sides. "[a-c]" gives the
                // pair a..c, while "[a-]" gives the two single characters a and "-".
                if (k + 2 < body.size() && body[k + 1] == QLatin1Char('-')) {
                    e.ranges.emplace_back(fold(body[k]), fold(body[k + 2]));
                    // With the loop's own step this passes all three characters of the range.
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
    // Only the ASCII digits count; full-width digits do not match "#".
    case LikeElem::Digit: return c.unicode() >= '0' && c.unicode() <= '9';
    case LikeElem::Char: return fold(c) == e.c;
    case LikeElem::Set: {
        const QChar f = fold(c);
        bool in = false;
        for (const auto& [lo, hi] : e.ranges)
            if (f >= lo && f <= hi) in = true;
        // With negate set the answer is turned round: for "[!a-c]" the letter d is not in the list
        // and so matches.
        return in != e.negate;
    }
    // matchLike deals with stars before it calls this function, so this case only completes the
    // switch.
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
    // SIZE_MAX means that no star has been met yet, so a mismatch is final.
    size_t starP = SIZE_MAX;
    int starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi].kind == LikeElem::Star) {
            // A star is first tried as matching nothing. Its place in the pattern and in the text
            // is kept for a later retry.
            starP = pi++;
            starS = si;
        } else if (pi < p.size() && matchOne(p[pi], s[si])) {
            ++pi;
            ++si;
        } else if (starP != SIZE_MAX) {
            // Retries from the latest star with one more character given to it. For "*ab" and
            // "aab", the b fails against the second a; the star then takes the first a and the
            // rest matches.
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi].kind == LikeElem::Star) ++pi;
    // Once the text is used up, only stars may be left in the pattern. An empty text therefore
    // matches "*" but not "?".
    return pi == p.size();
}

void fnLike(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    // The compiled pattern is kept with the pattern argument, so a constant pattern is compiled
    // once and not for each row.
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 1));
    if (!pattern) {
        auto compiled = std::make_unique<LikePattern>();
        if (!compileLike(valueText(argv[1], false), compiled.get()))
            return sqlite3_result_error(ctx, "Invalid pattern string", -1);
        // Ownership passes to SQLite, which calls the deleter. The pointer must be fetched again
        // before use, as done below.
        pattern = compiled.release();
        sqlite3_set_auxdata(ctx, 1, pattern, [](void* p) { delete static_cast<LikePattern*>(p); });
        // set_auxdata may have freed it at once (a pattern that is not constant).
        pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 1));
        if (!pattern) {
            LikePattern again;
            // The same text has already compiled above, so the return value needs no check.
            compileLike(valueText(argv[1], false), &again);
            return sqlite3_result_int(ctx, matchLike(again, valueText(argv[0], true)) ? 1 : 0);
        }
    }
    sqlite3_result_int(ctx, matchLike(*pattern, valueText(argv[0], true)) ? 1 : 0);
}

void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    qint64 n;
    if (isNull(argv[1])) return sqlite3_result_null(ctx);
    if (!toInteger(ctx, argv[1], &n)) return;
    if (n < 0) return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    // The count is limited before the cast to int. A count longer than the text gives the whole
    // text.
    resultText(ctx, valueText(argv[0], true).right(int(std::min<qint64>(n, INT_MAX))));
}

void fnUCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    // Changes letters beyond ASCII too, which SQLite's built-in upper() does not do by default.
    resultText(ctx, valueText(argv[0], true).toUpper());
}

void fnLCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    // Like fnUCase, this covers letters beyond ASCII.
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
    // A surrogate pair is encoded as a whole, since half of one is not a character.
    const QByteArray b = cp932::encode(s.left(len), &ok);
    // A character without a code in the code page gives 63, the code of "?".
    if (!ok || b.isEmpty()) return sqlite3_result_int(ctx, '?');
    if (b.size() == 1) return sqlite3_result_int(ctx, uchar(b[0]));
    // あ has the bytes 82 A0, which is 33440 unsigned and comes out as -32096. fnChr accepts either
    // number.
    sqlite3_result_int(ctx, int(qint16(quint16((uchar(b[0]) << 8) | uchar(b[1])))));
}

void fnChr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    qint64 n;
    if (!toInteger(ctx, argv[0], &n)) return;
    // Covers both the signed and the unsigned way of writing a 16-bit code. -32096 and 33440 both
    // become 0x82A0 in the cast below.
    if (n < -32768 || n > 65535) return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    const quint16 code = quint16(n);
    QByteArray bytes;
    // Codes below 256 are a single byte. Larger ones are sent with the high byte first, as fnAsc
    // reads them.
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
    // Blanks go before anything is parsed, so "1 2 3" reads as 123.
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('\t'));
    s.remove(QLatin1Char('\n'));
    s.remove(QLatin1Char('\r'));
    if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) || s.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        const int base = s[1].toUpper() == QLatin1Char('H') ? 16 : 8;
        int k = 2;
        // toInt also returns 0 for a character that is no digit, so the ok flag inside the loop is
        // what ends the run.
        while (k < s.size() && s[k].unicode() < 128 && QString(s[k]).toInt(nullptr, base) >= 0) {
            bool ok = false;
            QString(s[k]).toInt(&ok, base);
            if (!ok) break;
            ++k;
        }
        bool ok = false;
        const qint64 v = s.mid(2, k - 2).toLongLong(&ok, base);
        // "&HFF" gives 255. No digits after the prefix, or more than 64-bit integers can hold,
        // gives 0.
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
    // Nothing but an optional sign was found, so there is no number to read.
    if (k == digitsFrom) return sqlite3_result_double(ctx, 0.0);
    int end = k;
    if (k < s.size() && (s[k].toUpper() == QLatin1Char('E') || s[k].toUpper() == QLatin1Char('D'))) {
        int e = k + 1;
        if (e < s.size() && (s[e] == QLatin1Char('+') || s[e] == QLatin1Char('-'))) ++e;
        // The exponent counts only when a digit follows it: "12e" gives 12 and "1.5d3x" gives
        // 1500.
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

// Shared by fnCLng and fnCInt. Both limits are inclusive, so 32768 fails with "Overflow" in
// jet_cint and passes in jet_clng.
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
    // The result is floating point even for an integer argument.
    sqlite3_result_double(ctx, n.d);
}

// ---- numbers -----------------------------------------------------------------------------------

void fnSpace(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    qint64 n;
    if (!toInteger(ctx, argv[0], &n)) return;
    // The upper limit bounds the memory one call can take and makes the cast to int exact.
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
    // A text supplies its first character and the rest is ignored. An empty text has none and is
    // an error.
    if (sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        const QString s = rawText(argv[1]);
        if (s.isEmpty()) return sqlite3_result_error(ctx, "Invalid procedure call", -1);
        c = s[0];
    } else {
        qint64 code;
        if (!toInteger(ctx, argv[1], &code)) return;
        // Only the low byte of a numeric code is used: 321 gives 65, the letter A.
        c = QChar(char16_t(code & 0xFF));
    }
    resultText(ctx, QString(int(n), c));
}

void resultWhole(sqlite3_context* ctx, double d)
{
    // The bound lies just under the largest 64-bit integer, since converting a double beyond that
    // range is undefined. Larger values stay floating point.
    if (std::fabs(d) < 9e18) sqlite3_result_int64(ctx, qint64(d));
    else resultNumber(ctx, d);
}

// The rounding function is a template argument, so each version is a plain function that SQLite
// can call.
template <double (*Op)(double)>
void fnWhole(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    Number n;
    if (!toNumber(argv[0], &n)) return typeMismatch(ctx);
    // Integers are returned directly, because a trip through double would lose digits above 2^53.
    if (n.isInt) return sqlite3_result_int64(ctx, n.i);
    resultWhole(ctx, Op(n.d));
}

// Rounds down, so -2.5 gives -3.
double floorOp(double d) { return std::floor(d); }
// Cuts off the fraction, so -2.5 gives -2.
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
        // 2.5 gives 2 and 3.5 gives 4, under the default rounding mode.
        return resultWhole(ctx, std::nearbyint(n.d));  // halves to even, as Jet rounds
    }
    const double scale = std::pow(10.0, double(places));
    // Shifts the wanted places in front of the point, rounds and shifts back: 2.125 to 2 places
    // becomes 212.5, then 212, then 2.12.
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
    // A start beyond the end finds nothing. As start is at least 1, an empty text ends here too,
    // even when the sought text is empty.
    if (start > s.size()) return sqlite3_result_int(ctx, 0);
    if (t.isEmpty()) return sqlite3_result_int64(ctx, start);
    const qsizetype at = mode == 0 ? s.indexOf(t, start - 1, Qt::CaseSensitive)
                                   : FoldWidth(s).indexOf(FoldWidth(t), start - 1, Qt::CaseInsensitive);
    // Positions count from 1 in Jet and from 0 in Qt, so 1 is added and "not found" becomes 0.
    sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
}

// ---- First / Last ------------------------------------------------------------------------------

struct Pick {
    // A copy owned by this struct. pickStep frees it on replacement and pickFinal at the end.
    sqlite3_value* value;
    // SQLite hands out the struct filled with zeros, so it starts as false with a null value and
    // needs no setup.
    bool seen;
};

// First keeps the value of the first row and ignores the rest; Last replaces it on each row. Which
// row is first depends on the order in which SQLite delivers them.
template <bool Last>
void pickStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* p = static_cast<Pick*>(sqlite3_aggregate_context(ctx, sizeof(Pick)));
    if (!p) return sqlite3_result_error_nomem(ctx);
    if (p->seen && !Last) return;
    if (p->value) sqlite3_value_free(p->value);
    // The argument is valid only during this call, so a copy is needed. A Null in the row is
    // copied as a value too, so First can give Null although later rows have values.
    p->value = sqlite3_value_dup(argv[0]);
    p->seen = true;
}

void pickFinal(sqlite3_context* ctx)
{
    // Size 0 asks for the existing struct without creating one. A group without rows has none and
    // gives Null.
    auto* p = static_cast<Pick*>(sqlite3_aggregate_context(ctx, 0));
    if (!p || !p->value) return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, p->value);
    // The result holds its own copy by now, so the kept one can go.
    sqlite3_value_free(p->value);
    p->value = nullptr;
}

}  // namespace

// Functions belong to one connection, so this must run for each one before translated statements
// are prepared on it. It stops at the first failure, and functions added up to then stay
// registered.
bool RegisterJetFunctions(sqlite3* db)
{
    if (!db) return false;
    // SQLite tells functions apart by name and argument count, hence two entries for an optional
    // argument. A count of -1 accepts any number.
    static const ScalarFunction kScalars[] = {
        {"jet_strcomp", 2, fnStrComp, true}, {"jet_strcomp", 3, fnStrComp, true}, {"jet_cat", -1, fnCat, true},
        {"jet_add", 2, fnAdd, true}, {"jet_idiv", 2, fnIntDiv, true}, {"jet_mod", 2, fnMod, true},
        {"jet_pow", 2, fnPow, true}, {"jet_like", 2, fnLike, true}, {"jet_right", 2, fnRight, true},
        {"jet_ucase", 1, fnUCase, true}, {"jet_lcase", 1, fnLCase, true}, {"jet_asc", 1, fnAsc, true},
        {"jet_chr", 1, fnChr, true}, {"jet_val", 1, fnVal, true}, {"jet_cstr", 1, fnCStr, true},
        {"jet_clng", 1, fnCLng, true}, {"jet_cint", 1, fnCInt, true}, {"jet_cdbl", 1, fnCDbl, true},
        {"jet_space", 1, fnSpace, true}, {"jet_string", 2, fnString, true}, {"jet_int", 1, fnWhole<floorOp>, true},
        {"jet_fix", 1, fnWhole<truncOp>, true}, {"jet_sgn", 1, fnSgn, true}, {"jet_round", 1, fnRound, true},
        {"jet_round", 2, fnRound, true}, {"jet_instr", 4, fnInStr, true},
    };
    auto add = [db](const ScalarFunction& s) {
        // The deterministic flag lets SQLite compute a call with constant arguments once and reuse
        // the result, so it must stay off for functions such as jet_now.
        const int flags = SQLITE_UTF8 | (s.deterministic ? SQLITE_DETERMINISTIC : 0);
        return sqlite3_create_function_v2(db, s.name, s.args, flags, nullptr, s.fn, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    for (const ScalarFunction& s : kScalars)
        if (!add(s)) return false;
    for (const ScalarFunction& s : DateFunctions())
        if (!add(s)) return false;
    // An aggregate has no scalar callback, only a step and a final one. Both share pickFinal,
    // since they differ only in which row they keep.
    if (sqlite3_create_function_v2(db, "jet_first", 1, SQLITE_UTF8, nullptr, nullptr, pickStep<false>, pickFinal, nullptr) != SQLITE_OK
        || sqlite3_create_function_v2(db, "jet_last", 1, SQLITE_UTF8, nullptr, nullptr, pickStep<true>, pickFinal, nullptr) != SQLITE_OK)
        return false;
    // Translated statements write every text in '...': a "..." that is no name is a mistake.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    return true;
}
