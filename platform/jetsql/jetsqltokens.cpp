/*
 * Cuts the text of a Jet statement into a flat list of tokens in one pass from left to right. Each
 * turn of the loop picks a branch by the first character, stores the token's value without its
 * quotes or brackets, and moves the index past it. Dates get their stored form here, while a
 * [SELECT ...] stays raw text that the translator tokenizes again. On success the list ends with a
 * Tok::End token; on failure the message carries a position counted from 1.
 */
#include "jetsqltokens.h"

#include "jetdate.h"

namespace jetsql {

namespace {

// Names may be Japanese: any character beyond ASCII other than a space belongs to a word.
bool isWordStart(QChar c)
{
    const ushort u = c.unicode();
    return u == '_' || (u < 128 && c.isLetter()) || (u >= 0x80 && !c.isSpace());
}

bool isWordChar(QChar c)
{
    return isWordStart(c) || (c.unicode() < 128 && c.isDigit());
}

// Skips blanks and opening parentheses, then wants SELECT and a blank after it, so [Selection] and
// [SELECT] stay plain names while [(SELECT a FROM t)] is a derived table.
bool startsWithSelect(const QString& s, int from, int to)
{
    int i = from;
    while (i < to && (s[i].isSpace() || s[i] == QLatin1Char('('))) ++i;
    if (to - i < 7) return false;
    return s.mid(i, 6).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0 && s[i + 6].isSpace();
}

QString at(int pos) { return QStringLiteral(" at %1").arg(pos + 1); }

}  // namespace

bool Tokenize(const QString& s, QList<Token>* tokens, QString* error)
{
    tokens->clear();
    const int n = int(s.size());
    int i = 0;
    auto fail = [&](const QString& msg, int pos) {
        if (error) *error = msg + at(pos);
        return false;
    };
    // SQLite reads statement text up to a NUL: one inside a literal would cut the statement.
    if (const qsizetype nul = s.indexOf(QChar(0)); nul >= 0) return fail(QStringLiteral("NUL character"), int(nul));
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Both quote kinds make a text; the quote doubled stands for itself.
            QString v;
            int j = i + 1;
            for (;;) {
                if (j >= n) return fail(QStringLiteral("unterminated text literal"), i);
                if (s[j] == c) {
                    // The doubling check comes before the end check: 'it''s' yields it's, and the
                    // scan stops at the last quote.
                    if (j + 1 < n && s[j + 1] == c) {
                        v += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                v += s[j++];
            }
            t.kind = Tok::String;
            t.text = v;
            i = j + 1;
        } else if (c == QLatin1Char('[')) {
            // A derived table [SELECT ...]. may hold literals and bracketed names of its own, so
            // its end is found with those skipped; a plain name ends at the first ']' (']]' is a
            // ']' of the name).
            int j = i + 1;
            int close = -1;
            if (startsWithSelect(s, j, n)) {
                // Counts the brackets opened inside the derived table, so the ']' of [SELECT [a]
                // FROM t] after a only brings the depth back to 0.
                int depth = 0;
                while (j < n) {
                    const QChar d = s[j];
                    if (d == QLatin1Char('\'') || d == QLatin1Char('"')) {
                        // A doubled quote needs no case here: 'a''b' is skipped as two literals
                        // side by side, which ends at the same place.
                        int k = j + 1;
                        while (k < n && s[k] != d) ++k;
                        if (k >= n) return fail(QStringLiteral("unterminated text literal"), j);
                        j = k + 1;
                        continue;
                    }
                    if (d == QLatin1Char('[')) ++depth;
                    if (d == QLatin1Char(']')) {
                        if (depth == 0) {
                            close = j;
                            break;
                        }
                        --depth;
                    }
                    ++j;
                }
                if (close < 0) return fail(QStringLiteral("unterminated [SELECT ...]"), i);
                t.kind = Tok::Subquery;
                // The text is kept as written, without the outer brackets; offsets in messages
                // about it later count from its own start.
                t.text = s.mid(i + 1, close - i - 1);
                i = close + 1;
            } else {
                QString v;
                for (;;) {
                    if (j >= n) return fail(QStringLiteral("unterminated [name]"), i);
                    if (s[j] == QLatin1Char(']')) {
                        if (j + 1 < n && s[j + 1] == QLatin1Char(']')) {
                            v += QLatin1Char(']');
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    v += s[j++];
                }
                if (v.isEmpty()) return fail(QStringLiteral("empty [name]"), i);
                t.kind = Tok::Bracket;
                t.text = v;
                i = j + 1;
            }
        } else if (c == QLatin1Char('#')) {
            const int end = s.indexOf(QLatin1Char('#'), i + 1);
            if (end < 0) return fail(QStringLiteral("unterminated #date#"), i);
            JetDateTime d;
            if (!ParseJetDate(s.mid(i + 1, end - i - 1), true, &d)) return fail(QStringLiteral("invalid date literal"), i);
            t.kind = Tok::Date;
            // The value is already in stored form, so the translator only has to quote it.
            t.text = d.canonical();
            i = end + 1;
        } else if ((c.unicode() < 128 && c.isDigit()) || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].unicode() < 128 && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && s[j].unicode() < 128 && s[j].isDigit()) ++j;
            if (j < n && s[j] == QLatin1Char('.')) {
                ++j;
                while (j < n && s[j].unicode() < 128 && s[j].isDigit()) ++j;
            }
            if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-'))) ++k;
                // An exponent counts only when a digit follows: 1e5 is one number, while in 1e the
                // index stays before the e and the check below refuses it.
                if (k < n && s[k].unicode() < 128 && s[k].isDigit()) {
                    while (k < n && s[k].unicode() < 128 && s[k].isDigit()) ++k;
                    j = k;
                }
            }
            // Without this, 12ab would fall apart into the number 12 and a name ab, which could
            // then pass for an alias.
            if (j < n && isWordChar(s[j])) return fail(QStringLiteral("invalid number"), i);
            t.kind = Tok::Number;
            t.text = s.mid(i, j - i);
            // SQLite gets .5 as 0.5.
            if (t.text.startsWith(QLatin1Char('.'))) t.text.prepend(QLatin1Char('0'));
            i = j;
        } else if (isWordStart(c)) {
            int j = i + 1;
            while (j < n && isWordChar(s[j])) ++j;
            // One '$' may close a word and is not a word character, so a$b gives the words a$ and
            // b.
            if (j < n && s[j] == QLatin1Char('$')) ++j;
            t.kind = Tok::Word;
            t.text = s.mid(i, j - i);
            i = j;
        } else {
            // The index moves on first, so the cases below see the following character in s[i];
            // messages use t.pos, which still holds the start.
            ++i;
            switch (c.unicode()) {
            case '?': t.kind = Tok::Param; t.text = QStringLiteral("?"); break;
            case '(': t.kind = Tok::LParen; t.text = QStringLiteral("("); break;
            case ')': t.kind = Tok::RParen; t.text = QStringLiteral(")"); break;
            case ',': t.kind = Tok::Comma; t.text = QStringLiteral(","); break;
            case ';': t.kind = Tok::Semicolon; t.text = QStringLiteral(";"); break;
            case '.': t.kind = Tok::Dot; t.text = QStringLiteral("."); break;
            case '<':
                t.kind = Tok::Op;
                // The two characters must touch: "< =" becomes two operators.
                if (i < n && (s[i] == QLatin1Char('>') || s[i] == QLatin1Char('='))) t.text = QString(c) + s[i++];
                else t.text = QStringLiteral("<");
                break;
            case '>':
                t.kind = Tok::Op;
                if (i < n && s[i] == QLatin1Char('=')) t.text = QString(c) + s[i++];
                else t.text = QStringLiteral(">");
                break;
            case '!':
                if (i < n && s[i] == QLatin1Char('=')) {
                    ++i;
                    t.kind = Tok::Op;
                    // Folding != into <> leaves the translator a single spelling to compare with.
                    t.text = QStringLiteral("<>");
                    break;
                }
                return fail(QStringLiteral("unexpected character '!'"), t.pos);
            case '=': case '+': case '-': case '*': case '/': case '\\': case '^': case '&':
                t.kind = Tok::Op;
                t.text = QString(c);
                break;
            default:
                return fail(QStringLiteral("unexpected character '%1'").arg(c), t.pos);
            }
        }
        tokens->append(t);
    }
    // A default Token has kind End. The translator's peek and next rely on this last element to
    // stay inside the list.
    Token end;
    end.pos = n;
    tokens->append(end);
    return true;
}

}  // namespace jetsql
