#pragma once
// Numbers as a Japanese input method commits them: full-width digits and signs read as their
// ASCII forms, wherever a field takes a number or a page text.
#include <QChar>
#include <QString>

namespace rz {
// A full-width digit, point, slash or minus sign (the minus key gives the long sound mark, a
// minus sign or a dash) as its ASCII form; any other character unchanged. A number, a year or a
// date as typed with the method on.
QChar halfWidthNumberChar(QChar ch);
QString halfWidthNumberText(QString text);
// A page text's characters as typed with the method on: besides the number's, the waves that
// join a range, the commas that part them and the full-width space.
QString halfWidthPageText(QString text);
}  // namespace rz
