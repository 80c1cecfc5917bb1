#pragma once
// The tokens of a Jet statement (internal to the translator).
#include <QString>
#include <QList>

namespace jetsql {

enum class Tok {
    End,
    Word,       // name or keyword (a trailing '$' of Left$ and the like is kept)
    Bracket,    // [name]; text is the name
    Subquery,   // [SELECT ...] of a derived table; text is the statement
    String,     // '...' or "..."; text is the value
    Number,
    Date,       // #...#; text is the stored date form
    Param,      // ?
    Op,         // = <> < > <= >= + - * / \ ^ &
    LParen,
    RParen,
    Comma,
    Semicolon,
    Dot,
};

struct Token {
    Tok kind = Tok::End;
    QString text;
    int pos = 0;  // offset in the statement, for messages
};

// Splits a statement into tokens. False with a message (naming the offset) on an unterminated
// literal or name, an invalid #date#, or a character Jet SQL does not know.
bool Tokenize(const QString& sql, QList<Token>* tokens, QString* error);

}  // namespace jetsql
