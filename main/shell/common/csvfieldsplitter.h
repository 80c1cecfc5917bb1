#pragma once
// One comma-separated field of a line by its number, for lines read from files whose line end
// may still carry a carriage return: a carriage return ends the last field. Any line length is
// taken whole (no fixed line buffer).
#include <QString>

class CCsvFieldSplitter {
public:
    CCsvFieldSplitter() = default;
    virtual ~CCsvFieldSplitter() = default;

    // Keeps text as the current line; returns its length plus 1 (in code page 932 bytes, as the
    // line's byte string would count).
    int SetLine(const QString& text);

    // n <= 0: the whole line as set, line end included. n >= 1: field n counted from 1, up to
    // the next comma, carriage return or the end; empty past the last comma or after a carriage
    // return.
    QString GetField(int n);

private:
    QString m_line;
    QString m_field;
};
