/*
 * Converts date-times between calendar fields, Qt values, Jet day numbers and text. Both serial
 * conversions count days from the same day zero, 1899-12-30, which also stands in as the date when
 * a text holds only a time. Parsing first cuts the text into numbers with the separator after
 * each, then assigns those numbers to date and time fields, and leaves the final range check to
 * isValid(). JetDateText combines the shape test, the parser and canonical() to turn loosely
 * written dates into one fixed form.
 */
#include "jetdate.h"

#include <cmath>
#include <vector>

namespace {

const QDate kDayZero(1899, 12, 30);

// The count of digits written decides, not the value: "29" gives 2029 and "30" gives 1930, but
// "0029" stays year 29, which isValid() then rejects.
int twoDigitYear(int y, int digits)
{
    if (digits > 2) return y;
    return y < 30 ? 2000 + y : 1900 + y;
}

}  // namespace

bool JetDateTime::isValid() const
{
    return year >= 100 && year <= 9999 && QDate::isValid(year, month, day) && hour >= 0 && hour < 24
        && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

QDateTime JetDateTime::toDateTime() const
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Milliseconds are dropped. An invalid QDateTime yields year 0, so the result fails isValid().
JetDateTime JetDateTime::fromDateTime(const QDateTime& dt)
{
    JetDateTime r;
    r.year = dt.date().year();
    r.month = dt.date().month();
    r.day = dt.date().day();
    r.hour = dt.time().hour();
    r.minute = dt.time().minute();
    r.second = dt.time().second();
    return r;
}

double JetDateTime::toSerial() const
{
    const double days = double(kDayZero.daysTo(QDate(year, month, day)));
    const double frac = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Jet keeps the time positive before day zero: -1.25 is 1899-12-29 06:00.
    return days >= 0 ? days + frac : days - frac;
}

JetDateTime JetDateTime::fromSerial(double serial)
{
    double whole = std::trunc(serial);
    // The fraction is a time of day even below zero, mirroring toSerial(): -1.25 splits into day
    // -1 and 0.25, which is 06:00.
    double frac = std::fabs(serial - whole);
    // Rounding is needed because most seconds have no exact binary fraction, and truncating could
    // lose one. It can also reach a full day: 1.999999 gives 86400 seconds, which becomes day 2 at
    // 00:00:00.
    qint64 secs = qint64(std::llround(frac * 86400.0));
    if (secs >= 86400) {
        secs -= 86400;
        whole += serial >= 0 ? 1 : -1;
    }
    const QDate d = kDayZero.addDays(qint64(whole));
    JetDateTime r;
    r.year = d.year();
    r.month = d.month();
    r.day = d.day();
    r.hour = int(secs / 3600);
    r.minute = int(secs / 60 % 60);
    r.second = int(secs % 60);
    return r;
}

QString JetDateTime::canonical() const
{
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
}

QString JetDateTime::display() const
{
    const bool midnight = hour == 0 && minute == 0 && second == 0;
    const QString time = QString::asprintf("%d:%02d:%02d", hour, minute, second);
    // Day zero with a time shows as the time alone. At midnight the date is shown, as otherwise
    // nothing would be left to print.
    if (year == 1899 && month == 12 && day == 30 && !midnight) return time;
    QString s = QString::asprintf("%04d/%02d/%02d", year, month, day);
    if (!midnight) s += QLatin1Char(' ') + time;
    return s;
}

// Tests the shape only: "2024-99-99 99:99:99" passes.
bool IsCanonicalDateText(QStringView t)
{
    if (t.size() != 19) return false;
    static const char kPattern[] = "dddd-dd-dd dd:dd:dd";
    for (int i = 0; i < 19; ++i) {
        const QChar c = t[i];
        if (kPattern[i] == 'd') {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        } else if (c != QLatin1Char(kPattern[i])) {
            return false;
        }
    }
    return true;
}

bool ParseJetDate(const QString& text, bool usOrder, JetDateTime* out)
{
    // Split into numbers and the separators that follow them.
    struct Part { int value; int digits; QChar sep; };
    std::vector<Part> parts;
    int ampm = 0;  // 1 AM, 2 PM
    const QString s = text.trimmed();
    if (s.isEmpty()) return false;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c.isDigit() && c.unicode() < 128) {
            int v = 0, digits = 0;
            while (i < n && s[i].unicode() >= '0' && s[i].unicode() <= '9') {
                // Four digits at most, which also keeps v from overflowing.
                if (++digits > 4) return false;
                v = v * 10 + (s[i].unicode() - '0');
                ++i;
            }
            parts.push_back({v, digits, QChar()});
            continue;
        }
        if (c.isSpace()) {
            ++i;
            // A space counts only until a real separator follows, so "2024 / 5 / 1" reads like
            // "2024/5/1".
            if (!parts.empty() && parts.back().sep.isNull()) parts.back().sep = QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char(':') || c == QChar(0x5E74)
            || c == QChar(0x6708) || c == QChar(0x65E5)) {
            // Rejects a leading separator and two in a row, so "-1" and "5//1" fail.
            if (parts.empty() || (!parts.back().sep.isNull() && parts.back().sep != QLatin1Char(' '))) return false;
            QChar sep = c;
            if (c == QChar(0x5E74) || c == QChar(0x6708)) sep = QLatin1Char('/');  // 年 月
            if (c == QChar(0x65E5)) sep = QLatin1Char(' ');                         // 日
            parts.back().sep = sep;
            ++i;
            continue;
        }
        const QString rest = s.mid(i).toUpper();
        if (rest == QLatin1String("AM") || rest == QLatin1String("PM")) {
            ampm = rest == QLatin1String("AM") ? 1 : 2;
            break;
        }
        if (rest == QLatin1String("A") || rest == QLatin1String("P")) {
            ampm = rest == QLatin1String("A") ? 1 : 2;
            break;
        }
        return false;
    }
    // Date: the leading numbers joined by '/' or '-'; time: numbers joined by ':'.
    size_t p = 0;
    JetDateTime r;
    r.year = 1899;
    r.month = 12;
    r.day = 30;
    bool haveDate = false;
    if (parts.size() >= 3 && (parts[0].sep == QLatin1Char('/') || parts[0].sep == QLatin1Char('-'))) {
        if (parts[1].sep != parts[0].sep) return false;
        if (!parts[2].sep.isNull() && parts[2].sep != QLatin1Char(' ')) return false;
        const Part& a = parts[0];
        const Part& b = parts[1];
        const Part& c = parts[2];
        // A number that can only be a year settles the order; otherwise usOrder does. "1/2/3" is
        // 2001-02-03 without it and 2003-01-02 with it.
        if (a.digits > 2 || a.value > 31) {
            r.year = twoDigitYear(a.value, a.digits);
            r.month = b.value;
            r.day = c.value;
        } else if (c.digits > 2 || c.value > 31 || usOrder) {
            r.year = twoDigitYear(c.value, c.digits);
            r.month = a.value;
            r.day = b.value;
        } else {
            r.year = twoDigitYear(a.value, a.digits);
            r.month = b.value;
            r.day = c.value;
        }
        // Accepts day and month the other way round when only that can fit: "25/12/2024" becomes
        // 2024-12-25.
        if (r.month > 12 && r.day <= 12) std::swap(r.month, r.day);
        haveDate = true;
        p = 3;
    }
    if (p < parts.size()) {
        // Time: H:M or H:M:S.
        const size_t left = parts.size() - p;
        if (left < 2 || left > 3) return false;
        if (parts[p].sep != QLatin1Char(':')) return false;
        if (left == 3 && parts[p + 1].sep != QLatin1Char(':')) return false;
        if (!parts.back().sep.isNull() && parts.back().sep != QLatin1Char(' ')) return false;
        r.hour = parts[p].value;
        r.minute = parts[p + 1].value;
        r.second = left == 3 ? parts[p + 2].value : 0;
        if (ampm) {
            // With a marker the hour must be 1 to 12: 12 AM becomes 0, 12 PM stays 12 and 1 PM
            // becomes 13.
            if (r.hour < 1 || r.hour > 12) return false;
            if (ampm == 1 && r.hour == 12) r.hour = 0;
            if (ampm == 2 && r.hour != 12) r.hour += 12;
        }
    } else if (!haveDate || ampm) {
        return false;
    }
    // Catches what the steps above let through, such as February 30 or minute 75. *out is written
    // only on success.
    if (!r.isValid()) return false;
    if (out) *out = r;
    return true;
}

// Returns a null string when the text cannot be read. Ambiguous dates are taken year first, and
// "6:30" becomes "1899-12-30 06:30:00".
QString JetDateText(const QString& text)
{
    if (IsCanonicalDateText(text)) {
        JetDateTime d;
        return ParseJetDate(text, false, &d) ? text : QString();
    }
    JetDateTime d;
    return ParseJetDate(text, false, &d) ? d.canonical() : QString();
}
