#pragma once
// The bytes of a written text file in a test's table: the table holds C literals with LF where the
// file has CR LF, and a failing case prints the file's bytes as such a literal, ready to compare.
#include <QByteArray>
#include <string>

namespace textfilebytes {

// The file bytes of a literal of the table (LF for CR LF).
inline QByteArray crlf(const char* text) { return QByteArray(text).replace("\n", "\r\n"); }

// The file's bytes as a literal of the table.
inline std::string shown(const QByteArray& bytes)
{
    std::string out = "\"";
    const QByteArray lf = QByteArray(bytes).replace("\r\n", "\n");
    for (const char b : lf) {
        if (b == '\\' || b == '"') out += '\\';
        if (b == '\n') out += "\\n";
        else out += b;
    }
    return out + '"';
}

}  // namespace textfilebytes
