/*
 * Turns the map of picture states into text and back. Both fields are escaped before the
 * separators are added, which lets the parser split on raw line ends and tabs first and unescape
 * afterwards.
 */
#include "picturestates.h"

#include <QList>

namespace {
// A tab, line end or backslash in a name would end its field or line: kept as an escape.
QByteArray escaped(const QString& s)
{
    QByteArray out;
    const QByteArray in = s.toUtf8();
    out.reserve(in.size());
    for (const char c : in) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

QString unescaped(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        // A backslash that ends the input has no partner and is kept. Otherwise both bytes are
        // consumed together, so a name holding a backslash and an n, stored with the backslash
        // doubled, does not come back as a line end.
        if (c != '\\' || i + 1 == in.size()) {
            out += c;
            continue;
        }
        switch (in[++i]) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: out += in[i];
        }
    }
    return QString::fromUtf8(out);
}
}  // namespace

QByteArray PictureStatesText(const PictureStates& states)
{
    QByteArray text;
    for (auto it = states.cbegin(); it != states.cend(); ++it) text += escaped(it.key()) + '\t' + escaped(it.value()) + '\n';
    return text;
}

PictureStates ParsePictureStates(const QByteArray& text)
{
    PictureStates states;
    for (const QByteArray& line : text.split('\n')) {
        // The empty piece after the last line end gives one part and is dropped here.
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() == 2) states.insert(unescaped(parts[0]), unescaped(parts[1]));
    }
    return states;
}
