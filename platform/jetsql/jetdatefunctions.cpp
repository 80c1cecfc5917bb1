// The date functions of translated Jet SQL, over the stored date form "YYYY-MM-DD HH:MM:SS".
#include "jetvalue.h"

#include <QDateTime>

#include <cmath>

using namespace jetsql;

namespace {

// The choice rests on the value in the current row, not on the column's declared type. With
// "2024-03-05 00:00:00" in the column, the text "2024/3/5" becomes "2024-03-05 00:00:00", so the
// two compare equal as text. A column value in another form leaves the text as given.
void fnDateArg(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // (column value, text): the text as a stored date when the column holds one.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT
        && IsCanonicalDateText(rawText(argv[0]))) {
        JetDateTime d;
        // Text is read in Y/M/D order here, not the order of a #...# literal. A text that is no
        // date falls through and is returned unchanged.
        if (ParseJetDate(rawText(argv[1]), false, &d)) return resultText(ctx, d.canonical());
    }
    sqlite3_result_value(ctx, argv[1]);
}

// (table, column or "#" and its position from 0, text): the text in the stored date form when
// the column is declared as a date (its type names DATE or TIME), else the text unchanged.
void fnDateAssign(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Numbers, Null and blobs are passed on before the schema is looked at.
    if (sqlite3_value_type(argv[2]) != SQLITE_TEXT) return sqlite3_result_value(ctx, argv[2]);
    // The answer for this statement's table and column is kept with the statement.
    auto* isDate = static_cast<int*>(sqlite3_get_auxdata(ctx, 1));
    int found = 0;
    // SQLite may drop the kept answer at any time, so a null pointer means "look it up again", not
    // "no date column".
    if (isDate) {
        found = *isDate;
    } else {
        const QString column = valueText(argv[1], false);
        const bool byPosition = column.startsWith(QLatin1Char('#'));
        sqlite3_stmt* st = nullptr;
        // Table and column are bound as values, so names need no quoting. NOCASE is there because
        // column names in SQLite do not depend on case.
        const char* sql = byPosition ? "SELECT type FROM pragma_table_info(?1) WHERE cid = ?2"
                                     : "SELECT type FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE";
        // The lookup runs on the connection that is executing the calling statement. If it cannot
        // be prepared, st stays null, found stays 0 and the finalize below does nothing.
        if (sqlite3_prepare_v2(sqlite3_context_db_handle(ctx), sql, -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray table = valueText(argv[0], false).toUtf8();
            sqlite3_bind_text(st, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
            if (byPosition) {
                sqlite3_bind_int(st, 2, column.mid(1).toInt());
            } else {
                const QByteArray c = column.toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes. That is needed here because c goes
                // out of scope before sqlite3_step reads the parameter.
                sqlite3_bind_text(st, 2, c.constData(), int(c.size()), SQLITE_TRANSIENT);
            }
            // An unknown table or column gives no row, which counts as "not a date" and leaves the
            // text alone.
            if (sqlite3_step(st) == SQLITE_ROW) {
                const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toUpper();
                found = type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")) ? 1 : 0;
            }
        }
        sqlite3_finalize(st);
        // SQLite owns the new int from here and may run the deleter at once, so the code below
        // uses the local found and not the stored pointer.
        sqlite3_set_auxdata(ctx, 1, new int(found), [](void* p) { delete static_cast<int*>(p); });
    }
    if (found) {
        JetDateTime d;
        // A text that cannot be read as a date is handed on as it is, even for a date column. No
        // error is raised.
        if (ParseJetDate(rawText(argv[2]), false, &d)) return resultText(ctx, d.canonical());
    }
    sqlite3_result_value(ctx, argv[2]);
}

// Reads an argument for the functions below. When it returns false the result is already set, to
// Null for a Null argument or to the type mismatch error, so the caller must return without
// setting another one.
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
    // Midnight is the stored time of a date without a time, so the result equals a value entered
    // as a date alone.
    d.hour = d.minute = d.second = 0;
    resultDate(ctx, d);
}

void fnTimeValue(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    JetDateTime d;
    if (!argDate(ctx, argv[0], &d)) return;
    // Day zero marks a time without a date: 2024-03-05 14:30:00 becomes 1899-12-30 14:30:00.
    d.year = 1899;
    d.month = 12;
    d.day = 30;
    resultDate(ctx, d);
}

// Reads the local clock, as stored dates are local time. It is registered as not deterministic
// because its result changes without any change of arguments.
void fnNow(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultDate(ctx, JetDateTime::fromDateTime(QDateTime::currentDateTime()));
}

void fnToday(sqlite3_context* ctx, int, sqlite3_value**)
{
    JetDateTime d = JetDateTime::fromDateTime(QDateTime::currentDateTime());
    // The clock is read once and its time cleared, which gives the same form that fnDateValue
    // produces.
    d.hour = d.minute = d.second = 0;
    resultDate(ctx, d);
}

void fnTime(sqlite3_context* ctx, int, sqlite3_value**)
{
    JetDateTime d = JetDateTime::fromDateTime(QDateTime::currentDateTime());
    // Replacing the date by day zero gives the same form that fnTimeValue produces.
    d.year = 1899;
    d.month = 12;
    d.day = 30;
    resultDate(ctx, d);
}

// The field is a template argument because SQLite wants a plain function pointer. Each
// instantiation, such as fnDatePart<&JetDateTime::hour>, is a separate callback in the table
// below.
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
    // A missing or Null second argument keeps Sunday as the first day. If toInteger fails, the
    // function returns without setting a result of its own.
    if (argc == 2 && !isNull(argv[1]) && !toInteger(ctx, argv[1], &first)) return;
    // 0 is accepted and means the same as 1, Sunday.
    if (first == 0) first = 1;
    if (first < 1 || first > 7) return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    // Qt numbers Monday 1 to Sunday 7. The remainder turns Sunday into 0, so Sunday gives 1 and
    // Saturday 6 + 1 = 7.
    const int sundayBased = QDate(d.year, d.month, d.day).dayOfWeek() % 7 + 1;  // Sunday 1 .. Saturday 7
    // Counts from the chosen first day. With first = 2 (Monday) a Sunday gives (1 - 2 + 7) % 7 + 1
    // = 7. The + 7 keeps the left side from going negative, since % in C++ keeps the sign.
    sqlite3_result_int(ctx, int((sundayBased - first + 7) % 7 + 1));
}

// UTC has no daylight saving, so adding hours or seconds cannot skip or repeat an hour. The fields
// are only carried through the arithmetic; no conversion from local time is meant.
QDateTime utc(const JetDateTime& d)
{
    return QDateTime(QDate(d.year, d.month, d.day), QTime(d.hour, d.minute, d.second), Qt::UTC);
}

// Starts at January 1 of the year, then moves by m - 1 months and dd - 1 days. For (2024, 13, 0)
// that is 2024-01-01, then 2025-01-01, then one day back to 2024-12-31.
void fnDateSerial(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    qint64 y, m, dd;
    if (!toInteger(ctx, argv[0], &y) || !toInteger(ctx, argv[1], &m) || !toInteger(ctx, argv[2], &dd)) return;
    // Same split as for two-digit years in text: 29 becomes 2029, 30 becomes 1930.
    if (y >= 0 && y < 30) y += 2000;
    else if (y >= 30 && y < 100) y += 1900;
    // Tested after the two-digit years are widened, so 100 is the lowest year left. The limits on
    // months and days also keep the casts to int below from losing digits.
    if (y < 100 || y > 9999 || std::llabs(m) > 200000 || std::llabs(dd) > 4000000)
        return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    // Months and days beyond their range carry over, as in DateSerial(2024, 13, 0).
    const QDate date = QDate(int(y), 1, 1).addMonths(int(m - 1)).addDays(dd - 1);
    // The time fields keep their default of 0, so the result is at midnight.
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
    // The date is converted before the interval is looked at, so a bad date is reported as a type
    // mismatch even when the interval is unknown too.
    if (!argDate(ctx, argv[2], &d)) return;
    QDateTime t = utc(d);
    // Qt keeps year and month steps inside the target month: 2024-01-31 plus one "m" is
    // 2024-02-29. Days, weeks and the time units are added as exact spans. "y", "d" and "w" all
    // mean days here.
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
    // The || stops at the first argument that fails, so its Null or error result is not
    // overwritten by the second.
    if (!argDate(ctx, argv[1], &a) || !argDate(ctx, argv[2], &b)) return;
    const QDate da(a.year, a.month, a.day), db(b.year, b.month, b.day);
    // Boundaries crossed, as Jet counts them.
    auto floorDiv = [](qint64 x, qint64 y) { return x >= 0 ? x / y : -((-x + y - 1) / y); };
    // Seconds since day zero, negative for earlier dates. They need 64 bits: 2024-01-01 is day
    // 45292, which is 3913228800 seconds. Because of the negative values floorDiv rounds down:
    // 1899-12-29 23:30 is -1800 and falls in hour -1, where plain division would give hour 0.
    const qint64 sa = qint64(QDate(1899, 12, 30).daysTo(da)) * 86400 + a.hour * 3600 + a.minute * 60 + a.second;
    const qint64 sb = qint64(QDate(1899, 12, 30).daysTo(db)) * 86400 + b.hour * 3600 + b.minute * 60 + b.second;
    qint64 r;
    // Years, quarters and months compare calendar numbers, not elapsed time: 2023-12-31 to
    // 2024-01-01 is 1 for each of them. In contrast "w" counts full spans of seven days between
    // the dates.
    if (iv == QLatin1String("yyyy")) r = b.year - a.year;
    else if (iv == QLatin1String("q")) r = (b.year * 4 + (b.month - 1) / 3) - (a.year * 4 + (a.month - 1) / 3);
    else if (iv == QLatin1String("m")) r = (b.year * 12 + b.month) - (a.year * 12 + a.month);
    else if (iv == QLatin1String("y") || iv == QLatin1String("d")) r = da.daysTo(db);
    else if (iv == QLatin1String("w")) r = da.daysTo(db) / 7;
    else if (iv == QLatin1String("ww")) {
        // Moves each date back to the Sunday on or before it, so the distance is a multiple of 7.
        // Saturday 2024-03-09 and Sunday 2024-03-10 give the Sundays 03-03 and 03-10, one week
        // apart.
        const QDate wa = da.addDays(-(da.dayOfWeek() % 7)), wb = db.addDays(-(db.dayOfWeek() % 7));
        r = wa.daysTo(wb) / 7;
    } else if (iv == QLatin1String("h")) r = floorDiv(sb, 3600) - floorDiv(sa, 3600);
    else if (iv == QLatin1String("n")) r = floorDiv(sb, 60) - floorDiv(sa, 60);
    else if (iv == QLatin1String("s")) r = sb - sa;
    else return sqlite3_result_error(ctx, "Invalid procedure call", -1);
    // Negative when the second date is the earlier one.
    sqlite3_result_int64(ctx, r);
}

// Format: the date codes (yyyy yy m mm mmm d dd h hh n nn s ss, "..." and \x literal) and the
// number codes 0 # . , % of one section; other format names give the value's text.
QString formatDate(const JetDateTime& d, const QString& f)
{
    static const char* const kMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                                         "August", "September", "October", "November", "December"};
    QString out;
    // Settles whether m means minutes or the month. It is set by an hour code, survives plain
    // separators and is cleared by every other code, so "hh:mm" shows minutes and "yyyy/mm" the
    // month.
    bool afterHour = false;
    int i = 0;
    // Takes the run of one letter starting at i, in either case, moves i past it and returns its
    // length. Each letter branch must call it once, or the outer loop would not advance.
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
            // Without a closing quote the rest of the format is taken as literal text.
            out += f.mid(i + 1, close < 0 ? -1 : close - i - 1);
            i = close < 0 ? int(f.size()) : close + 1;
        } else if (c == QLatin1Char('\\') && i + 1 < f.size()) {
            out += f[i + 1];
            i += 2;
        } else if (c == QLatin1Char('y')) {
            // One or two letters give the year in two digits, three or more in four.
            const int len = run(c);
            out += len >= 3 ? QString::asprintf("%04d", d.year) : QString::asprintf("%02d", d.year % 100);
        } else if (c == QLatin1Char('m')) {
            const int len = run(c);
            // Only m and mm can be minutes. After an hour, mmm and mmmm still give the month name.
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
            // Skips the reset at the end of the loop, which would clear the flag just set.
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
        // The chosen section supplies its own mark for a negative number: -5 with "0;(0)" uses
        // "(0)" on 5 and gives "(5)". An empty or absent second section leaves the first one in
        // use, with a minus sign added at the end.
        if (v < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
            f = sections[1];
            v = -v;
        } else {
            f = sections[0];
        }
    }
    // Splits the format at its first and last number codes. What stands before and after is copied
    // around the number as prefix and suffix.
    int firstPh = -1, lastPh = -1;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (firstPh < 0) firstPh = i;
            lastPh = i;
        }
    }
    // A format without number codes is returned as literal text and the value is not shown.
    if (firstPh < 0) return f;
    const QString prefix = f.left(firstPh), suffix = f.mid(lastPh + 1), body = f.mid(firstPh, lastPh - firstPh + 1);
    // The value is scaled before rounding: 0.125 with "0.0%" becomes 12.5 and shows as "12.5%".
    if (suffix.contains(QLatin1Char('%'))) v *= 100;
    const int dot = body.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString fracPart = dot < 0 ? QString() : body.mid(dot + 1);
    const int minInt = int(intPart.count(QLatin1Char('0')));
    // Both codes allow a decimal, but only 0 forces one. "0.0#" has at most 2 and at least 1, so
    // 1.5 is first written "1.50" and then trimmed to "1.5".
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
    // Without a 0 before the point a lone zero is dropped: 0.5 with "#.00" shows as ".50".
    if (ip == QLatin1String("0") && minInt == 0) ip.clear();
    while (ip.size() < minInt) ip.prepend(QLatin1Char('0'));
    if (thousands) {
        // Works from the right so that the places still to come do not shift: 1234567 becomes
        // 1234,567 and then 1,234,567.
        for (int k = int(ip.size()) - 3; k > 0; k -= 3) ip.insert(k, QLatin1Char(','));
    }
    QString r = ip;
    if (!fp.isEmpty() || (dot >= 0 && minFrac > 0)) r += QLatin1Char('.') + fp;
    // A negative value that rounds to zero gets no sign: -0.001 with "0.00" shows as "0.00".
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
    // Only text can be a date here. The parse also fills d, which the branches below use.
    const bool isDateText = type == SQLITE_TEXT && ParseJetDate(rawText(argv[0]), false, &d);
    if (lf == QLatin1String("short date") || lf == QLatin1String("general date") || lf == QLatin1String("long date")) {
        if (!isDateText) return resultText(ctx, valueText(argv[0], true));
        if (lf == QLatin1String("general date")) return resultText(ctx, d.display());
        return resultText(ctx, formatDate(d, lf == QLatin1String("long date") ? QStringLiteral("yyyy\"年\"m\"月\"d\"日\"") : QStringLiteral("yyyy/mm/dd")));
    }
    if (isDateText) {
        Number n;
        // A text that can be read both as a date and as a number is formatted as a number.
        if (!parseNumberText(rawText(argv[0]), &n)) return resultText(ctx, formatDate(d, f));
    }
    Number n;
    if (toNumber(argv[0], &n)) return resultText(ctx, formatNumber(n.d, f));
    // A value that is neither date nor number is returned as text instead of failing with a type
    // mismatch.
    resultText(ctx, valueText(argv[0], true));
}

}  // namespace

namespace jetsql {

const std::vector<ScalarFunction>& DateFunctions()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. A name appears twice when it takes one or two arguments. The last field says
    // whether equal arguments give equal results; it is false for the clock functions and for
    // jet_dateassign, which reads the table's definition.
    static const std::vector<ScalarFunction> functions = {
        {"jet_datearg", 2, fnDateArg, true}, {"jet_dateassign", 3, fnDateAssign, false},
        {"jet_cdate", 1, fnCDate, true}, {"jet_datevalue", 1, fnDateValue, true},
        {"jet_timevalue", 1, fnTimeValue, true}, {"jet_now", 0, fnNow, false}, {"jet_today", 0, fnToday, false},
        {"jet_time", 0, fnTime, false}, {"jet_year", 1, fnDatePart<&JetDateTime::year>, true},
        {"jet_month", 1, fnDatePart<&JetDateTime::month>, true}, {"jet_day", 1, fnDatePart<&JetDateTime::day>, true},
        {"jet_hour", 1, fnDatePart<&JetDateTime::hour>, true}, {"jet_minute", 1, fnDatePart<&JetDateTime::minute>, true},
        {"jet_second", 1, fnDatePart<&JetDateTime::second>, true}, {"jet_weekday", 1, fnWeekday, true},
        {"jet_weekday", 2, fnWeekday, true}, {"jet_dateserial", 3, fnDateSerial, true},
        {"jet_dateadd", 3, fnDateAdd, true}, {"jet_datediff", 3, fnDateDiff, true}, {"jet_format", 1, fnFormat, true},
        {"jet_format", 2, fnFormat, true},
    };
    return functions;
}

}  // namespace jetsql
