#pragma once
// Dates as the database keeps them. A Date field is stored as the text "YYYY-MM-DD HH:MM:SS"
// (24-hour clock, zero-padded, local time without zone), which sorts and compares correctly as
// text. A time without a date takes Jet's day zero, 1899-12-30; a date without a time takes
// 00:00:00.
#include <QDateTime>
#include <QString>

struct JetDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

    bool isValid() const;
    QDateTime toDateTime() const;
    static JetDateTime fromDateTime(const QDateTime& dt);
    // Days since 1899-12-30 with the time as fraction (Jet's numeric form of a date).
    double toSerial() const;
    static JetDateTime fromSerial(double serial);
    // "YYYY-MM-DD HH:MM:SS".
    QString canonical() const;
    // The form Jet shows a date in under the Japanese regional settings: "YYYY/MM/DD", followed by
    // " H:MM:SS" unless the time is midnight; a time on day zero shows the time alone.
    QString display() const;
};

// Reads a date as Jet does. Accepted: the stored form, "Y/M/D", "M/D/Y" (four-digit year last),
// "Y-M-D", "Y年M月D日", each optionally followed by "H:M[:S]" and "AM"/"PM", or a time alone.
// When all three parts have at most two digits, usOrder (the #...# literal rule) reads M/D/Y,
// otherwise Y/M/D (the Japanese order Jet uses for text). Two-digit years 00-29 are 2000-2029,
// 30-99 are 1930-1999. A month above 12 with a day up to 12 is read the other way round, as
// Jet does. False for anything else, including impossible dates.
bool ParseJetDate(const QString& text, bool usOrder, JetDateTime* out);

// True when text is exactly in the stored form "YYYY-MM-DD HH:MM:SS".
bool IsCanonicalDateText(QStringView text);

// The stored form of a date text, or an empty string when the text is not a date.
QString JetDateText(const QString& text);
