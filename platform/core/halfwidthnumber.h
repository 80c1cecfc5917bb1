#pragma once
// Numbers, dates and codes as a Japanese input method commits them: the full-width forms read as
// the ASCII a field of that form stores, wherever a field takes a number, a date, a code or a
// page text.
#include <QChar>
#include <QString>

namespace rz {
// What a field takes, and so which of the method's full-width characters it reads as ASCII.
enum class HalfWidthForm {
    AsTyped,  // any text: kept as typed
    Number,   // digits, point, minus sign (a year, an amount, a count)
    Date,     // a number's characters and the separators a method commits for "/" and "."
    Code,     // half-width letters, digits and signs only: every full-width ASCII form
};

// A full-width digit, point, slash or minus sign (the minus key gives the long sound mark, a
// minus sign or a dash) as its ASCII form; any other character unchanged. A number, a year or a
// date as typed with the method on.
QChar halfWidthNumberChar(QChar ch);
// The text as a field of that form takes it (the one conversion of every field and cell).
QString halfWidthText(QString text, HalfWidthForm form);
QString halfWidthNumberText(QString text);
// A page text's characters as typed with the method on: besides the number's, the waves that
// join a range, the commas that part them and the full-width space.
QString halfWidthPageText(QString text);
}  // namespace rz
