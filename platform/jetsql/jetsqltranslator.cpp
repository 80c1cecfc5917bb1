// Jet SQL to SQLite: a recursive-descent rewrite over the tokens of jetsqltokens.h. Clauses are
// walked as they come; every expression is parsed with Jet's operator precedence and written
// back fully parenthesised, so SQLite's different precedence (|| binds tightest there) cannot
// change its meaning.
#include "jetsqltranslator.h"

#include "jetdate.h"
#include "jetsqltokens.h"

#include <QSet>

#include <sqlite3.h>

#include <utility>
#include <vector>

namespace jetsql {

namespace {

// Thrown from any depth of the parse and caught in Translate, which turns it into the error text
// of the result.
struct Failure {
    QString message;
};

// Words that end an expression or belong to the statement's frame; never taken for names.
const QSet<QString>& reservedWords()
{
    // The entries are upper case, so callers convert a word before looking it up. Bracketed names
    // are not checked against the set: [Order] is a name, Order is not.
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("GROUP"),
        QStringLiteral("ORDER"), QStringLiteral("BY"), QStringLiteral("HAVING"), QStringLiteral("UNION"),
        QStringLiteral("AS"), QStringLiteral("ON"), QStringLiteral("INNER"), QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"), QStringLiteral("OUTER"), QStringLiteral("JOIN"), QStringLiteral("SET"),
        QStringLiteral("VALUES"), QStringLiteral("INTO"), QStringLiteral("AND"), QStringLiteral("OR"),
        QStringLiteral("XOR"), QStringLiteral("EQV"), QStringLiteral("IMP"), QStringLiteral("MOD"),
        QStringLiteral("LIKE"), QStringLiteral("IS"), QStringLiteral("IN"), QStringLiteral("BETWEEN"),
        QStringLiteral("ASC"), QStringLiteral("DESC"), QStringLiteral("DISTINCT"), QStringLiteral("DISTINCTROW"),
        QStringLiteral("TOP"), QStringLiteral("PERCENT"), QStringLiteral("NOT"), QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("ALL"),
    };
    return words;
}

// Only ASCII letters, digits and '_' pass, with no digit in front. A Japanese name fails the test
// and is therefore written in quotes.
bool isPlainIdentifier(const QString& s)
{
    if (s.isEmpty()) return false;
    for (int i = 0; i < s.size(); ++i) {
        const ushort u = s[i].unicode();
        const bool ok = u == '_' || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (i > 0 && u >= '0' && u <= '9');
        if (!ok) return false;
    }
    return true;
}

// Doubling the quotes keeps the value inside its literal: it's becomes 'it''s'.
QString sqlText(const QString& v)
{
    QString r = v;
    r.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

// The same doubling for names: a"b becomes "a""b".
QString quoteIdentifier(const QString& n)
{
    QString r = n;
    r.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}

// Appends piece to out with one blank between words, none inside parentheses or before commas.
void put(QString& out, const QString& piece)
{
    // The calls to back() and front() below need text on both sides.
    if (piece.isEmpty()) return;
    if (!out.isEmpty()) {
        const QChar last = out.back();
        const QChar first = piece.front();
        // Put one after another, the pieces f, (, a, the comma, b and ) give "f (a, b)".
        const bool tight = last == QLatin1Char('(') || last == QLatin1Char('.') || first == QLatin1Char(')')
            || first == QLatin1Char(',') || first == QLatin1Char('.') || first == QLatin1Char(';');
        if (!tight) out += QLatin1Char(' ');
    }
    out += piece;
}

// A translated expression; the kind lets comparisons and concatenations see literals and names.
struct Ex {
    // Name is a column reference, Text and Number are constants, and Other is whatever has been
    // built up from parts or gets no special treatment.
    enum Kind { Other, Name, Text, Number, Null };
    QString sql;
    Kind kind = Other;
    QString text;  // the value of a Text literal
};

// Used for composed results: the kind is dropped, so later steps no longer take the expression for
// a literal or a bare column.
Ex other(QString sql) { return Ex{std::move(sql), Ex::Other, {}}; }

// Keeps the plain value beside the quoted SQL, so that neighbouring literals can be joined without
// undoing the quoting.
Ex textLiteral(const QString& v) { return Ex{sqlText(v), Ex::Text, v}; }

// Reads the token list once from front to back with the cursor p_. Each parsing method starts at
// its first token, consumes what belongs to it, returns the SQL and leaves the cursor on the first
// token it did not use. The tokens and the resolver are held by reference and must outlive the
// object. One object serves one statement or condition, because its state is not reset.
class Translator {
public:
    Translator(const QList<Token>& tokens, const JetNameResolver& resolver, NameLog* names, QStringList* attached)
        : t_(tokens), resolver_(resolver), names_(names), attached_(attached)
    {
    }

    // The whole statement (one; a trailing ';' is kept).
    QString statement()
    {
        QString out = query(false);
        // Has to follow query, which fills intoTarget_ on the way: SELECT a INTO t FROM u gives
        // CREATE TABLE t AS SELECT a FROM u. Both parts go into one arg call, since in chained
        // calls a "%1" inside the first text would be taken for a placeholder.
        if (!intoTarget_.isEmpty()) out = QStringLiteral("CREATE TABLE %1 AS %2").arg(intoTarget_, out);
        if (peek().kind == Tok::Semicolon) {
            next();
            put(out, QStringLiteral(";"));
        }
        // Anything after the ';' ends up here, so a second statement is refused and not dropped.
        if (peek().kind != Tok::End) fail(QStringLiteral("unexpected text after the statement"));
        return out;
    }

    // One expression alone (a recordset filter).
    QString condition()
    {
        const QString out = expr().sql;
        // A condition takes no ';' either: "a = 1;" fails here.
        if (peek().kind != Tok::End) fail(QStringLiteral("unexpected text after the condition"));
        return out;
    }

private:
    const QList<Token>& t_;
    int p_ = 0;
    const JetNameResolver& resolver_;
    NameLog* names_;
    QStringList* attached_;
    // An inner translator for [SELECT ...] starts with an empty set but appends to the same log,
    // so a name can be logged twice; this only repeats a check when the cache entry is reused.
    QSet<QString> logged_;  // names already in names_
    // Overwritten by each later tableName call, including those in subqueries, so callers copy it
    // right away.
    QString lastTable_;     // the latest table name, resolved but not quoted
    // Empty after "t.*". INSERT and UPDATE write this part alone as the column.
    QString lastPart_;      // the last part of the latest dotted name, as SQL
    QString lastRaw_;       // the same, resolved but not quoted
    // Empty until an INTO is met, and so also the test for a second one.
    QString intoTarget_;    // SELECT ... INTO t
    // Counts query(true) calls, and an inner translator starts one deeper than its parent.
    int depth_ = 0;         // nesting of subqueries

    // ---- token access ----------------------------------------------------------------------
    const Token& peek(int ahead = 0) const
    {
        // Looking ahead past the end gives the End token, so callers can ask for peek(1) without
        // checking the length. The list must not be empty, which Tokenize ensures on success.
        const int i = std::min(p_ + ahead, int(t_.size()) - 1);
        return t_[i];
    }
    const Token& next()
    {
        const Token& t = t_[p_];
        // The cursor stays on End however often next is called; a loop that skips tokens must
        // therefore test for End itself. The returned reference points into the caller's list and
        // stays valid as the cursor moves.
        if (p_ < t_.size() - 1) ++p_;
        return t;
    }
    bool isWord(const char* w, int ahead = 0) const
    {
        // Only a bare word can be a keyword: [Select] has kind Bracket and never matches.
        const Token& t = peek(ahead);
        return t.kind == Tok::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    // Leaves the cursor alone when the word does not match, so calls can be tried one after
    // another.
    bool acceptWord(const char* w)
    {
        if (!isWord(w)) return false;
        next();
        return true;
    }
    bool isOp(const char* op, int ahead = 0) const
    {
        const Token& t = peek(ahead);
        return t.kind == Tok::Op && t.text == QLatin1String(op);
    }
    [[noreturn]] void fail(const QString& msg) const
    {
        // Names the token at the cursor, so call it before consuming the offending one. Positions
        // are stored from 0 and shown from 1.
        const Token& t = peek();
        QString near = t.kind == Tok::End ? QStringLiteral("end of statement") : QStringLiteral("'%1'").arg(t.text);
        throw Failure{msg + QStringLiteral(" near %1 at %2").arg(near, QString::number(t.pos + 1))};
    }
    void expect(Tok kind, const char* what)
    {
        if (peek().kind != kind) fail(QStringLiteral("expected %1").arg(QLatin1String(what)));
        next();
    }
    void expectWord(const char* w)
    {
        if (!acceptWord(w)) fail(QStringLiteral("expected %1").arg(QLatin1String(w)));
    }
    // TRUE, FALSE, NULL and EXISTS are not reserved words and count as names here, which is why
    // primary tests for them first.
    bool atNameToken(int ahead = 0) const
    {
        const Token& t = peek(ahead);
        if (t.kind == Tok::Bracket) return true;
        return t.kind == Tok::Word && !reservedWords().contains(t.text.toUpper());
    }

    // ---- names -------------------------------------------------------------------------------
    QString name(const Token& tok, bool resolve)
    {
        // Aliases come with resolve false: they are neither looked up nor logged, because no
        // stored name stands behind them.
        QString n = tok.text;
        if (resolve && resolver_) {
            const QString r = resolver_(n);
            if (!r.isEmpty()) n = r;
        }
        // Names that resolve to themselves are logged too; otherwise a cached translation would
        // not notice that the schema has since given such a name another spelling. An empty answer
        // is logged as the written name, the same rule namesStillResolve applies.
        if (resolve && names_ && !logged_.contains(tok.text)) {
            logged_.insert(tok.text);
            names_->emplace_back(tok.text, n);
        }
        lastRaw_ = n;
        // A name stays bare only if it was written without brackets, kept its spelling and is
        // plain ASCII. If photo resolves to Photo, the output is "Photo" in quotes.
        if (tok.kind == Tok::Word && n == tok.text && isPlainIdentifier(n)) {
            const QByteArray u = n.toUtf8();
            // The reserved words above are Jet's; SQLite has more of its own. A column called
            // Index is an ordinary name here but has to be quoted for SQLite.
            if (!sqlite3_keyword_check(u.constData(), int(u.size()))) return n;
        }
        return quoteIdentifier(n);
    }

    // name[.name...][.*]
    QString dottedName()
    {
        // The first token is taken unchecked: callers make sure with atNameToken that it is a
        // name.
        QString out = name(next(), true);
        QString last = out;
        while (peek().kind == Tok::Dot) {
            // The tokenizer delivers the star of "t.*" as an operator, so it is recognised here
            // before multiplication can claim it.
            if (peek(1).kind == Tok::Op && peek(1).text == QLatin1String("*")) {
                next();
                next();
                out += QLatin1String(".*");
                last.clear();
                break;
            }
            // A dot without a name after it is not consumed and is left to the caller.
            if (!atNameToken(1)) break;
            next();
            last = name(next(), true);
            out += QLatin1Char('.') + last;
        }
        // For t.[a b] the result is t."a b", lastPart_ is "a b" with its quotes, and lastRaw_
        // holds the same without them.
        lastPart_ = last;
        if (last.isEmpty()) lastRaw_.clear();
        return out;
    }

    // A text that reads as a date, assigned to a column of table: stored in the date form when
    // the column is a Date field (jet_dateassign reads the declared type). column is the name
    // or, for INSERT without a column list, "#" and the position from 0.
    static QString assigned(const Ex& value, const QString& table, const QString& column)
    {
        // An empty table or column means the declared type cannot be looked up, so the value goes
        // in as written.
        if (value.kind != Ex::Text || table.isEmpty() || column.isEmpty()) return value.sql;
        JetDateTime d;
        if (!ParseJetDate(value.text, false, &d)) return value.sql;
        // Table and column are passed as text literals, not identifiers: '2024/3/1' for column d
        // of t becomes jet_dateassign('t', 'd', '2024/3/1').
        return QStringLiteral("jet_dateassign(%1, %2, %3)").arg(sqlText(table), sqlText(column), value.sql);
    }

    // A table in FROM, INTO, UPDATE or INSERT INTO, with Jet's "IN 'file'" for another database.
    QString tableName()
    {
        if (!atNameToken()) fail(QStringLiteral("expected a table name"));
        QString t = dottedName();
        // Taken at once, because lastRaw_ changes with the next name read.
        lastTable_ = lastRaw_;
        // The text after IN tells this form from the operator IN, which is followed by a
        // parenthesis.
        if (isWord("IN") && peek(1).kind == Tok::String) {
            next();
            const QString file = next().text;
            attached_->append(file);
            // The index is the place of the file just appended, so the first one gives jetdb0.t.
            // Only the last part of the name is kept, since the schema takes the place of a
            // qualifier. A file named twice gets two entries and two schemas.
            t = QStringLiteral("jetdb%1.").arg(attached_->size() - 1) + lastPart_;
        }
        return t;
    }

    // ---- statements --------------------------------------------------------------------------
    // A statement up to ')' (nested) or ';' / end.

    QString query(bool nested)
    {
        // Restores the depth on a normal return and on a thrown Failure alike.
        struct DepthGuard {
            int& d;
            bool on;
            DepthGuard(int& x, bool o) : d(x), on(o) { if (on) ++d; }
            ~DepthGuard() { if (on) --d; }
        } guard(depth_, nested);
        if (depth_ > kMaxNesting) fail(QStringLiteral("subqueries nested too deeply"));
        if (isWord("SELECT")) return selectCompound();
        // A statement may open with a parenthesised member of a UNION, as in (SELECT a FROM t)
        // UNION SELECT b FROM u.
        if (peek().kind == Tok::LParen && nested == false && isWord("SELECT", 1)) return selectCompound();
        if (isWord("INSERT")) return insertStatement();
        if (isWord("UPDATE")) return updateStatement();
        if (isWord("DELETE")) return deleteStatement();
        if (nested) fail(QStringLiteral("expected SELECT"));
        return passThrough();
    }

    // Statements the programs do not write through SQL (CREATE, DROP, ...): tokens translated
    // one by one.
    QString passThrough()
    {
        QString out;
        while (peek().kind != Tok::End && peek().kind != Tok::Semicolon) {
            const Token& t = peek();
            switch (t.kind) {
            case Tok::Word:
                // Reserved words are written in upper case and skip the resolver; other words are
                // treated as names.
                if (reservedWords().contains(t.text.toUpper())) put(out, next().text.toUpper());
                else put(out, name(next(), true));
                break;
            case Tok::Bracket: put(out, name(next(), true)); break;
            case Tok::String: put(out, sqlText(next().text)); break;
            case Tok::Date: put(out, sqlText(next().text)); break;
            // fail does not return, so the case cannot run on into the default.
            case Tok::Subquery: fail(QStringLiteral("unexpected [SELECT ...]"));
            default: put(out, next().text); break;
            }
        }
        return out;
    }

    QString selectCompound()
    {
        QString out;
        bool compound = false;
        for (;;) {
            // Receives the count of a TOP from selectCore. Jet writes it at the front and SQLite
            // at the end, so it travels separately until the member is complete.
            QString limit;
            QString part;
            if (peek().kind == Tok::LParen) {
                // SQLite takes no parentheses around a member of a UNION: the member becomes a
                // derived table, which also keeps its own TOP.
                next();
                part = selectCore(&limit);
                expect(Tok::RParen, "')'");
                if (!limit.isEmpty()) part += QLatin1String(" LIMIT ") + limit;
                limit.clear();
                // (SELECT TOP 5 a FROM t) becomes SELECT * FROM (SELECT a FROM t LIMIT 5). The
                // limit is already inside, and clearing it keeps the UNION checks below from
                // refusing the member.
                part = QStringLiteral("SELECT * FROM (%1)").arg(part);
            } else {
                part = selectCore(&limit);
            }
            put(out, part);
            if (isWord("UNION")) {
                // In SQLite a LIMIT belongs to the whole compound and stands after its last
                // member, so a TOP of this member alone has no place to go.
                if (!limit.isEmpty()) fail(QStringLiteral("TOP in a UNION is not supported"));
                next();
                put(out, QStringLiteral("UNION"));
                if (acceptWord("ALL")) put(out, QStringLiteral("ALL"));
                compound = true;
                continue;
            }
            if (!limit.isEmpty()) {
                // The last member has the same problem: a LIMIT written here would cut the result
                // of the whole UNION.
                if (compound) fail(QStringLiteral("TOP in a UNION is not supported"));
                put(out, QLatin1String("LIMIT ") + limit);
            }
            return out;
        }
    }

    // One SELECT without its LIMIT: limit is set when TOP is present and left untouched otherwise.
    // Clauses are accepted in the fixed order below; an unexpected word ends the method and is
    // judged by the caller.
    QString selectCore(QString* limit)
    {
        QString out;
        expectWord("SELECT");
        put(out, QStringLiteral("SELECT"));
        // The words are taken in any order and number until none matches.
        for (;;) {
            if (acceptWord("DISTINCT")) put(out, QStringLiteral("DISTINCT"));
            else if (acceptWord("ALL")) put(out, QStringLiteral("ALL"));
            else if (acceptWord("DISTINCTROW")) {
                // Rows of one table are distinct already; over joins Jet keeps whole source rows,
                // which a plain select does as well for the statements the programs write.
            } else break;
        }
        if (acceptWord("TOP")) {
            if (peek().kind != Tok::Number) fail(QStringLiteral("expected a number after TOP"));
            *limit = next().text;
            if (isWord("PERCENT")) fail(QStringLiteral("TOP n PERCENT is not supported"));
        }
        // Select list.
        for (;;) {
            // Only the bare star is handled here; "t.*" goes through expr and ends in dottedName.
            if (isOp("*")) {
                next();
                put(out, QStringLiteral("*"));
            } else {
                put(out, expr().sql);
            }
            if (acceptWord("AS")) {
                put(out, QStringLiteral("AS"));
                put(out, alias());
            }
            if (peek().kind != Tok::Comma) break;
            next();
            put(out, QStringLiteral(","));
        }
        if (acceptWord("INTO")) {
            // SELECT ... INTO t makes a new table: CREATE TABLE t AS SELECT ... here.
            if (!intoTarget_.isEmpty() || depth_ > 0) fail(QStringLiteral("SELECT ... INTO is allowed only once, at the top"));
            // The target is not written to out, because it belongs in front of the whole SELECT,
            // where statement puts it. It is read before FROM, so with IN 'file' on both sides the
            // target is jetdb0 and the source jetdb1.
            intoTarget_ = tableName();
        }
        if (acceptWord("FROM")) {
            put(out, QStringLiteral("FROM"));
            put(out, fromClause());
        }
        if (acceptWord("WHERE")) {
            put(out, QStringLiteral("WHERE"));
            put(out, expr().sql);
        }
        if (isWord("GROUP")) {
            next();
            expectWord("BY");
            put(out, QStringLiteral("GROUP BY"));
            put(out, exprList(false));
        }
        if (acceptWord("HAVING")) {
            put(out, QStringLiteral("HAVING"));
            put(out, expr().sql);
        }
        if (isWord("ORDER")) {
            next();
            expectWord("BY");
            put(out, QStringLiteral("ORDER BY"));
            put(out, exprList(true));
        }
        return out;
    }

    // Any word is accepted, even a reserved one, since AS leaves no doubt about its role; name
    // still quotes what SQLite reserves, so AS Order gives "Order".
    QString alias()
    {
        const Token& t = peek();
        if (t.kind == Tok::Word || t.kind == Tok::Bracket) return name(next(), false);
        // Jet allows an alias in quotes; it turns into an identifier here, not a text.
        if (t.kind == Tok::String) return quoteIdentifier(next().text);
        fail(QStringLiteral("expected an alias"));
    }

    // Serves GROUP BY and IN lists as well as ORDER BY, and reads ASC and DESC only for the last.
    // It needs at least one expression.
    QString exprList(bool withDirection)
    {
        QString out;
        for (;;) {
            put(out, expr().sql);
            if (withDirection) {
                if (acceptWord("ASC")) put(out, QStringLiteral("ASC"));
                else if (acceptWord("DESC")) put(out, QStringLiteral("DESC"));
            }
            if (peek().kind != Tok::Comma) break;
            next();
            put(out, QStringLiteral(","));
        }
        return out;
    }

    // Tables, joins (Jet nests them in parentheses, which SQLite reads as well), derived tables.
    QString fromClause(bool* joined = nullptr)
    {
        // Copies the clause piece by piece without checking its grammar, and leaves wrongly
        // ordered joins for SQLite to report. It stops in front of a clause word, a ';' or a ')'
        // it did not open. If joined is given, it is set to true on a comma or a join word and is
        // otherwise left as it was.
        QString out;
        // Counts the open parentheses around joins; those of derived tables are consumed in one go
        // and not counted.
        int depth = 0;
        // Tells what a bare name means: in "FROM t x, u" t is a table, x its alias, and the comma
        // resets the flag so that u is a table again.
        bool afterTable = false;
        for (;;) {
            const Token& t = peek();
            if (t.kind == Tok::End || t.kind == Tok::Semicolon) break;
            if (t.kind == Tok::RParen) {
                // This parenthesis closes the subquery around the clause, and the caller of query
                // expects to find it.
                if (depth == 0) break;
                --depth;
                next();
                put(out, QStringLiteral(")"));
                afterTable = true;
                continue;
            }
            if (t.kind == Tok::LParen) {
                next();
                // "(SELECT" opens a derived table, and any other parenthesis groups joins, as in
                // FROM (a INNER JOIN b ON a.x = b.x) INNER JOIN c.
                if (isWord("SELECT")) {
                    put(out, QLatin1Char('(') + query(true) + QLatin1Char(')'));
                    expect(Tok::RParen, "')'");
                    afterTable = true;
                } else {
                    if (++depth > kMaxNesting) fail(QStringLiteral("joins nested too deeply"));
                    put(out, QStringLiteral("("));
                    afterTable = false;
                }
                continue;
            }
            if (t.kind == Tok::Subquery) {
                next();
                put(out, QLatin1Char('(') + subquery(t.text) + QLatin1Char(')'));
                if (peek().kind == Tok::Dot) next();  // the "." of "[SELECT ...]. AS x"
                afterTable = true;
                continue;
            }
            if (t.kind == Tok::Comma) {
                next();
                put(out, QStringLiteral(","));
                afterTable = false;
                if (joined) *joined = true;
                continue;
            }
            if (t.kind == Tok::Word) {
                const QString w = t.text.toUpper();
                // The word is not consumed, so selectCore or deleteStatement can go on with it.
                if (w == QLatin1String("WHERE") || w == QLatin1String("GROUP") || w == QLatin1String("HAVING")
                    || w == QLatin1String("ORDER") || w == QLatin1String("UNION") || w == QLatin1String("SET"))
                    break;
                if (w == QLatin1String("ON")) {
                    next();
                    put(out, QStringLiteral("ON"));
                    // The condition ends by itself at a word no operator rule takes: in ON a.x =
                    // b.x LEFT JOIN c, expr stops before LEFT and the loop goes on with the join.
                    put(out, expr().sql);
                    afterTable = true;
                    continue;
                }
                if (w == QLatin1String("INNER") || w == QLatin1String("LEFT") || w == QLatin1String("RIGHT")
                    || w == QLatin1String("OUTER") || w == QLatin1String("JOIN")) {
                    next();
                    // Join words are copied one at a time, so LEFT OUTER JOIN passes in three
                    // turns.
                    put(out, w);
                    afterTable = false;
                    if (joined) *joined = true;
                    continue;
                }
                if (w == QLatin1String("AS")) {
                    next();
                    put(out, QStringLiteral("AS"));
                    put(out, alias());
                    afterTable = true;
                    continue;
                }
            }
            if (atNameToken()) {
                if (afterTable) put(out, name(next(), false));  // an alias without AS
                else put(out, tableName());
                afterTable = true;
                continue;
            }
            fail(QStringLiteral("unexpected text in FROM"));
        }
        // Reached with an open parenthesis when the text ends too early, as in FROM (a INNER JOIN
        // b.
        if (depth != 0) fail(QStringLiteral("unbalanced parentheses in FROM"));
        return out;
    }

    // Runs a second translator over the text inside the brackets. It adds to the same name log and
    // file list, so the jetdb numbers carry on, and a Failure it throws passes through to
    // Translate.
    QString subquery(const QString& text)
    {
        // Declared before inner, which keeps a reference to it.
        QList<Token> tokens;
        QString err;
        if (!Tokenize(text, &tokens, &err)) throw Failure{QStringLiteral("in [SELECT ...]: ") + err};
        Translator inner(tokens, resolver_, names_, attached_);
        // Handing on both counters makes the nesting limits hold across the bracket levels. The
        // depth above 0 also refuses an INTO in there.
        inner.depth_ = depth_ + 1;
        inner.nest_ = nest_;
        // No ')' encloses this text, so the query is read as one that runs to the end of its
        // tokens.
        QString out = inner.query(false);
        // The ';' is dropped, because the result goes into parentheses where SQLite would not
        // accept it.
        if (inner.peek().kind == Tok::Semicolon) inner.next();
        if (inner.peek().kind != Tok::End) inner.fail(QStringLiteral("unexpected text in [SELECT ...]"));
        return out;
    }

    QString insertStatement()
    {
        QString out;
        expectWord("INSERT");
        expectWord("INTO");
        put(out, QStringLiteral("INSERT INTO"));
        put(out, tableName());
        // With the target in an attached database the table is left empty, which makes assigned
        // return each value unchanged: jet_dateassign gets a bare table name without a schema.
        const QString table = attached_->isEmpty() ? lastTable_ : QString();
        QStringList columns;
        // A parenthesis followed by SELECT starts the source query, not a column list.
        if (peek().kind == Tok::LParen && !isWord("SELECT", 1)) {
            next();
            put(out, QStringLiteral("("));
            for (;;) {
                if (!atNameToken()) fail(QStringLiteral("expected a column name"));
                // Called for its side effects: a qualifier such as the t of t.a is dropped, and
                // only lastPart_ is written.
                dottedName();
                put(out, lastPart_);
                columns << lastRaw_;
                if (peek().kind != Tok::Comma) break;
                next();
                put(out, QStringLiteral(","));
            }
            expect(Tok::RParen, "')'");
            put(out, QStringLiteral(")"));
        }
        if (acceptWord("VALUES")) {
            put(out, QStringLiteral("VALUES"));
            expect(Tok::LParen, "'('");
            put(out, QStringLiteral("("));
            for (int i = 0;; ++i) {
                const Ex v = expr();
                // Without a column list the values are named by position, "#0", "#1" and so on.
                // With more values than columns, value(i) is empty and assigned leaves the surplus
                // alone, so the mismatch reaches SQLite.
                const QString column = columns.isEmpty() ? QStringLiteral("#%1").arg(i) : columns.value(i);
                put(out, assigned(v, table, column));
                if (peek().kind != Tok::Comma) break;
                next();
                put(out, QStringLiteral(","));
            }
            expect(Tok::RParen, "')'");
            put(out, QStringLiteral(")"));
            return out;
        }
        if (isWord("SELECT") || peek().kind == Tok::LParen) {
            // Everything a select may contain is allowed here, including TOP and UNION.
            put(out, selectCompound());
            return out;
        }
        fail(QStringLiteral("expected VALUES or SELECT"));
    }

    QString updateStatement()
    {
        QString out;
        expectWord("UPDATE");
        put(out, QStringLiteral("UPDATE"));
        put(out, tableName());
        // Copied before the assignments are read, because a subquery in one of them would
        // overwrite lastTable_. It is empty for an attached table, as in insertStatement.
        const QString table = attached_->isEmpty() ? lastTable_ : QString();
        // SET has to follow the table name directly, so a join, a second table or an alias stops
        // here.
        if (!isWord("SET")) fail(QStringLiteral("UPDATE over a join is not supported"));
        next();
        put(out, QStringLiteral("SET"));
        for (;;) {
            if (!atNameToken()) fail(QStringLiteral("expected a column name"));
            // SQLite takes the bare column only.
            dottedName();
            put(out, lastPart_);
            // Copied before expr runs, since each name in the value changes lastRaw_.
            const QString column = lastRaw_;
            // The sign is consumed here as an assignment; expr would read "a = 1" as a comparison.
            if (!isOp("=")) fail(QStringLiteral("expected '='"));
            next();
            put(out, QStringLiteral("="));
            put(out, assigned(expr(), table, column));
            if (peek().kind != Tok::Comma) break;
            next();
            put(out, QStringLiteral(","));
        }
        if (acceptWord("WHERE")) {
            put(out, QStringLiteral("WHERE"));
            put(out, expr().sql);
        }
        return out;
    }

    QString deleteStatement()
    {
        QString out;
        expectWord("DELETE");
        // "DELETE * FROM t", "DELETE t.* FROM t" and "DELETE FROM t" all empty rows of t.
        while (!isWord("FROM")) {
            // This test ends the loop when FROM is absent, because next does not move past End.
            if (peek().kind == Tok::End || peek().kind == Tok::Semicolon) fail(QStringLiteral("expected FROM"));
            next();
        }
        next();
        put(out, QStringLiteral("DELETE FROM"));
        bool joined = false;
        const QString from = fromClause(&joined);
        // joined reports commas and join words; the search for '(' also catches a single derived
        // table, which does not set it.
        if (joined || from.contains(QLatin1Char('('))) fail(QStringLiteral("DELETE over a join is not supported"));
        put(out, from);
        if (acceptWord("WHERE")) {
            put(out, QStringLiteral("WHERE"));
            put(out, expr().sql);
        }
        return out;
    }

    // ---- expressions (Jet precedence, lowest first) -----------------------------------------
    // Nesting is bounded so that no text can exhaust the stack.
    struct NestGuard {
        // Placed in the methods that can call themselves again, so that one counter covers
        // parentheses, arguments and chains of NOT or signs.
        Translator& t;
        explicit NestGuard(Translator& tr) : t(tr)
        {
            // If this throws, the destructor does not run and the count stays raised; this does
            // not matter, as the Failure ends the whole translation.
            if (++t.nest_ > kMaxNesting) t.fail(QStringLiteral("expression nested too deeply"));
        }
        ~NestGuard() { --t.nest_; }
    };
    // Expression nesting, subquery depth and parentheses in FROM are counted separately, each
    // against this limit: level 200 passes and level 201 fails.
    static constexpr int kMaxNesting = 200;
    int nest_ = 0;

    // Entry to the chain of precedence levels. Each level reads its operands from the next tighter
    // one and loops over its own operator, which groups equal operators from the left: a OR b AND
    // c becomes (a OR (b AND c)), and a - b - c becomes ((a - b) - c).
    Ex expr()
    {
        NestGuard guard(*this);
        return imp();
    }

    Ex imp()
    {
        Ex l = eqv();
        while (acceptWord("IMP")) {
            const Ex r = eqv();
            // SQLite has no IMP; "a implies b" is false only when a is true and b is false, which
            // is what (NOT a) OR b says.
            l = other(QStringLiteral("((NOT %1) OR %2)").arg(l.sql, r.sql));
        }
        return l;
    }
    Ex eqv()
    {
        Ex l = xorLevel();
        while (acceptWord("EQV")) {
            const Ex r = xorLevel();
            // The "<> 0" reduces both sides to 1 or 0 first: -1 and 1 are both true, but compared
            // directly they would differ.
            l = other(QStringLiteral("((%1 <> 0) = (%2 <> 0))").arg(l.sql, r.sql));
        }
        return l;
    }
    Ex xorLevel()
    {
        Ex l = orLevel();
        while (acceptWord("XOR")) {
            const Ex r = orLevel();
            // Exclusive or is the unequal case of the same 1 or 0 values.
            l = other(QStringLiteral("((%1 <> 0) <> (%2 <> 0))").arg(l.sql, r.sql));
        }
        return l;
    }
    Ex orLevel()
    {
        Ex l = andLevel();
        while (acceptWord("OR")) {
            const Ex r = andLevel();
            l = other(QStringLiteral("(%1 OR %2)").arg(l.sql, r.sql));
        }
        return l;
    }
    Ex andLevel()
    {
        Ex l = notLevel();
        // The AND of a BETWEEN does not get this far: comparison consumes it together with the
        // bounds.
        while (acceptWord("AND")) {
            const Ex r = notLevel();
            l = other(QStringLiteral("(%1 AND %2)").arg(l.sql, r.sql));
        }
        return l;
    }
    Ex notLevel()
    {
        if (acceptWord("NOT")) {
            NestGuard guard(*this);
            // NOT binds looser than the comparisons: NOT a = b becomes (NOT (a = b)).
            return other(QStringLiteral("(NOT %1)").arg(notLevel().sql));
        }
        return comparison();
    }

    // A text that reads as a date, compared with a column, compares as a date when the column
    // holds a stored date.
    static QString dateAware(const Ex& side, const Ex& other)
    {
        // Both conditions matter: two literals compare as plain texts, and a computed value is not
        // a column. ID_6 = '2024/3/1' turns its right side into jet_datearg(ID_6, '2024/3/1').
        if (side.kind == Ex::Text && other.kind == Ex::Name) {
            JetDateTime d;
            if (ParseJetDate(side.text, false, &d))
                return QStringLiteral("jet_datearg(%1, %2)").arg(other.sql, side.sql);
        }
        return side.sql;
    }

    Ex comparison()
    {
        // Operands come from concat, so & and the arithmetic operators bind tighter than a
        // comparison. The loop lets comparisons follow one another: a = b = c becomes ((a = b) =
        // c).
        Ex l = concat();
        for (;;) {
            const Token& t = peek();
            if (t.kind == Tok::Op && (t.text == QLatin1String("=") || t.text == QLatin1String("<>") || t.text == QLatin1String("<")
                                      || t.text == QLatin1String(">") || t.text == QLatin1String("<=") || t.text == QLatin1String(">="))) {
                const QString op = next().text;
                const Ex r = concat();
                // Each side is checked against the other, so the literal may stand on the left as
                // well.
                l = other(QStringLiteral("(%1 %2 %3)").arg(dateAware(l, r), op, dateAware(r, l)));
                continue;
            }
            if (isWord("IS")) {
                next();
                const bool neg = acceptWord("NOT");
                expectWord("NULL");
                l = other(QStringLiteral("(%1 IS %2NULL)").arg(l.sql, neg ? QStringLiteral("NOT ") : QString()));
                continue;
            }
            bool neg = false;
            // NOT is consumed only after looking one word ahead; in front of anything else it is
            // not part of this comparison.
            if (isWord("NOT") && (isWord("LIKE", 1) || isWord("IN", 1) || isWord("BETWEEN", 1))) {
                next();
                neg = true;
            }
            const QString notText = neg ? QStringLiteral("NOT ") : QString();
            if (acceptWord("LIKE")) {
                const Ex r = concat();
                // The value comes first and the pattern second.
                l = other(QStringLiteral("(%1jet_like(%2, %3))").arg(notText, l.sql, r.sql));
                continue;
            }
            if (acceptWord("IN")) {
                expect(Tok::LParen, "'('");
                QString list;
                // A subquery goes through query and counts towards the depth limit; a list of
                // values is a plain expression list.
                if (isWord("SELECT")) list = query(true);
                else list = exprList(false);
                expect(Tok::RParen, "')'");
                l = other(QStringLiteral("(%1 %2IN (%3))").arg(l.sql, notText, list));
                continue;
            }
            if (acceptWord("BETWEEN")) {
                // The bounds are read with concat, not expr, so the AND between them stays for
                // expectWord: x BETWEEN 1 AND 2 AND y becomes ((x BETWEEN 1 AND 2) AND y).
                const Ex lo = concat();
                expectWord("AND");
                const Ex hi = concat();
                l = other(QStringLiteral("(%1 %2BETWEEN %3 AND %4)").arg(l.sql, notText, dateAware(lo, l), dateAware(hi, l)));
                continue;
            }
            if (neg) fail(QStringLiteral("expected LIKE, IN or BETWEEN"));
            return l;
        }
    }

    Ex concat()
    {
        std::vector<Ex> parts;
        parts.push_back(additive());
        while (isOp("&")) {
            next();
            parts.push_back(additive());
        }
        // A lone operand passes through with its kind intact; comparison needs it to recognise
        // names and literals.
        if (parts.size() == 1) return parts.front();
        // Neighbouring literals fold into one, so a quoted text stays one literal (and indexes
        // still serve a comparison with it).
        std::vector<Ex> folded;
        for (Ex& e : parts) {
            // "a" & Chr(34) & "b" ends as the single literal 'a"b', and x & "a" & "b" as
            // jet_cat(x, 'ab').
            if (e.kind == Ex::Text && !folded.empty() && folded.back().kind == Ex::Text)
                folded.back() = textLiteral(folded.back().text + e.text);
            else
                folded.push_back(std::move(e));
        }
        if (folded.size() == 1 && folded.front().kind == Ex::Text) return folded.front();
        // SQLite limits a call to 127 arguments: longer chains nest.
        while (folded.size() > 1) {
            std::vector<Ex> level;
            // 250 operands make groups of 100, 100 and 50, and the next round joins the three
            // results in one call. Grouping does not change the value, since a group is Null only
            // if all its operands are and otherwise counts as its text.
            for (size_t i = 0; i < folded.size(); i += 100) {
                QStringList args;
                for (size_t j = i; j < std::min(folded.size(), i + 100); ++j) args << folded[j].sql;
                level.push_back(other(QStringLiteral("jet_cat(%1)").arg(args.join(QStringLiteral(", ")))));
            }
            folded = std::move(level);
        }
        return folded.front();
    }

    // A sum has kind Other, so only the first pair of a chain of numbers is added directly: 1 + 2
    // + 3 becomes jet_add((1 + 2), 3).
    Ex additive()
    {
        Ex l = modLevel();
        for (;;) {
            if (isOp("+")) {
                next();
                const Ex r = modLevel();
                // Jet's "+" joins two texts and moves a date by days; only two number literals are
                // plain addition.
                if (l.kind == Ex::Number && r.kind == Ex::Number) l = other(QStringLiteral("(%1 + %2)").arg(l.sql, r.sql));
                else l = other(QStringLiteral("jet_add(%1, %2)").arg(l.sql, r.sql));
            } else if (isOp("-")) {
                next();
                const Ex r = modLevel();
                l = other(QStringLiteral("(%1 - %2)").arg(l.sql, r.sql));
            } else {
                return l;
            }
        }
    }
    Ex modLevel()
    {
        Ex l = intDiv();
        while (acceptWord("MOD")) {
            const Ex r = intDiv();
            l = other(QStringLiteral("jet_mod(%1, %2)").arg(l.sql, r.sql));
        }
        return l;
    }
    Ex intDiv()
    {
        Ex l = multiplicative();
        while (isOp("\\")) {
            next();
            const Ex r = multiplicative();
            l = other(QStringLiteral("jet_idiv(%1, %2)").arg(l.sql, r.sql));
        }
        return l;
    }
    Ex multiplicative()
    {
        Ex l = unary();
        for (;;) {
            if (isOp("*")) {
                next();
                const Ex r = unary();
                l = other(QStringLiteral("(%1 * %2)").arg(l.sql, r.sql));
            } else if (isOp("/")) {
                next();
                const Ex r = unary();
                // SQLite divides two integers to an integer, 7 / 2 to 3; with the left side cast
                // to REAL the result is 3.5.
                l = other(QStringLiteral("(CAST(%1 AS REAL) / %2)").arg(l.sql, r.sql));
            } else {
                return l;
            }
        }
    }
    // The sign binds looser than "^": -2 ^ 2 becomes (- jet_pow(2, 2)). For a number literal the
    // sign becomes part of the literal or cancels, so - -5 gives 5 and -True, whose operand is -1,
    // gives 1.
    Ex unary()
    {
        if (isOp("-")) {
            next();
            NestGuard guard(*this);
            const Ex e = unary();
            // Never "--": SQLite would read the rest of the statement as a comment.
            if (e.kind == Ex::Number)
                return Ex{e.sql.startsWith(QLatin1Char('-')) ? e.sql.mid(1) : QLatin1Char('-') + e.sql, Ex::Number, {}};
            return other(QStringLiteral("(- %1)").arg(e.sql));
        }
        if (isOp("+")) {
            next();
            NestGuard guard(*this);
            return unary();
        }
        return power();
    }
    // Powers group from the left: 2 ^ 3 ^ 2 becomes jet_pow(jet_pow(2, 3), 2).
    Ex power()
    {
        Ex l = primary();
        while (isOp("^")) {
            next();
            Ex r;
            // The exponent is read with primary, which knows no signs, so the minus of 2 ^ -1 is
            // taken here.
            if (isOp("-")) {
                next();
                r = other(QStringLiteral("(- %1)").arg(primary().sql));
            } else {
                r = primary();
            }
            l = other(QStringLiteral("jet_pow(%1, %2)").arg(l.sql, r.sql));
        }
        return l;
    }

    Ex primary()
    {
        const Token& t = peek();
        switch (t.kind) {
        case Tok::Number: return Ex{next().text, Ex::Number, {}};
        case Tok::String: return textLiteral(next().text);
        // The kind is Other on purpose: the text already has the stored form, so dateAware must
        // not wrap it, and concat must not fold it into a neighbouring literal.
        case Tok::Date: return other(sqlText(next().text));
        // The bound value is unknown at this point, so a "?" compared with a column is not wrapped
        // in jet_datearg.
        case Tok::Param: next(); return other(QStringLiteral("?"));
        case Tok::LParen: {
            next();
            if (isWord("SELECT")) {
                const QString q = query(true);
                expect(Tok::RParen, "')'");
                return other(QLatin1Char('(') + q + QLatin1Char(')'));
            }
            Ex e = expr();
            expect(Tok::RParen, "')'");
            // Constants lose their parentheses and keep their kind, so ("a") & "b" still folds
            // into one literal.
            if (e.kind == Ex::Text || e.kind == Ex::Number || e.kind == Ex::Null) return e;
            // A parenthesised column remains a Name, so (ID_6) = '2024/3/1' is still compared as a
            // date.
            e.sql = QLatin1Char('(') + e.sql + QLatin1Char(')');
            return e;
        }
        case Tok::Bracket: return Ex{dottedName(), Ex::Name, {}};
        case Tok::Word: {
            const QString w = t.text.toUpper();
            // Tested before names are, so a column called True can be reached only as [True].
            if (w == QLatin1String("TRUE")) { next(); return Ex{QStringLiteral("-1"), Ex::Number, {}}; }
            if (w == QLatin1String("FALSE")) { next(); return Ex{QStringLiteral("0"), Ex::Number, {}}; }
            if (w == QLatin1String("NULL")) { next(); return Ex{QStringLiteral("NULL"), Ex::Null, {}}; }
            // A NOT in operand position takes the whole comparison after it: a = NOT b = c becomes
            // (a = (NOT (b = c))).
            if (w == QLatin1String("NOT")) return notLevel();
            // Without a parenthesis after it, Exists falls through and is read as a name.
            if (w == QLatin1String("EXISTS") && peek(1).kind == Tok::LParen) {
                next();
                next();
                const QString q = query(true);
                expect(Tok::RParen, "')'");
                return other(QStringLiteral("EXISTS (%1)").arg(q));
            }
            // Left( Right( Asc( are functions although LEFT, RIGHT and ASC are also clause words.
            if (peek(1).kind == Tok::LParen
                && (!reservedWords().contains(w) || w == QLatin1String("LEFT") || w == QLatin1String("RIGHT") || w == QLatin1String("ASC")))
                return function();
            if (atNameToken()) return Ex{dottedName(), Ex::Name, {}};
            break;
        }
        default: break;
        }
        fail(QStringLiteral("expected an expression"));
    }

    // ---- functions ---------------------------------------------------------------------------
    Ex function()
    {
        const Token& nameTok = next();
        QString fn = nameTok.text.toUpper();
        // Left$ and Left share one entry. The written form is kept apart for messages and for
        // names passed through.
        if (fn.endsWith(QLatin1Char('$'))) fn.chop(1);
        expect(Tok::LParen, "'('");
        std::vector<Ex> a;
        // The star is accepted only as the sole argument, as in Count(*); expr could not read it,
        // since there it is an operator that needs a left side.
        if (isOp("*") && peek(1).kind == Tok::RParen) {
            next();
            a.push_back(other(QStringLiteral("*")));
        } else if (peek().kind != Tok::RParen) {
            for (;;) {
                a.push_back(expr());
                if (peek().kind != Tok::Comma) break;
                next();
            }
        }
        expect(Tok::RParen, "')'");
        // The arguments are handed over as Ex values, not as text, because Chr has to see whether
        // its argument is a number literal.
        return callFunction(fn, nameTok.text, a);
    }

    Ex callFunction(const QString& fn, const QString& written, const std::vector<Ex>& a)
    {
        // Works in three steps: plain renames from the table, then the functions that need a
        // different shape in SQLite, then everything else unchanged. fn is upper case without a
        // '$', written is the name as it stood in the statement.
        const int n = int(a.size());
        auto args = [&](int from = 0) {
            QStringList l;
            for (int i = from; i < n; ++i) l << a[size_t(i)].sql;
            return l.join(QStringLiteral(", "));
        };
        // Checks the argument count, both limits included. It must run before a[i] is used,
        // because the vector holds only what was written.
        auto need = [&](int lo, int hi) {
            if (n < lo || n > hi)
                throw Failure{QStringLiteral("wrong number of arguments to %1").arg(written)};
        };
        auto call = [&](const char* target, int lo, int hi) {
            need(lo, hi);
            return other(QStringLiteral("%1(%2)").arg(QLatin1String(target), args()));
        };
        // One plain rename: the Jet name in upper case, the SQLite or registered function, and the
        // least and greatest number of arguments. The arguments keep their order.
        struct Simple { const char* jet; const char* target; int lo, hi; };
        static const Simple kSimple[] = {
            {"STRCOMP", "jet_strcomp", 2, 3}, {"RIGHT", "jet_right", 2, 2}, {"UCASE", "jet_ucase", 1, 1},
            {"LCASE", "jet_lcase", 1, 1}, {"ASC", "jet_asc", 1, 1}, {"ASCW", "unicode", 1, 1},
            {"VAL", "jet_val", 1, 1}, {"CSTR", "jet_cstr", 1, 1}, {"CLNG", "jet_clng", 1, 1},
            {"CINT", "jet_cint", 1, 1}, {"CDBL", "jet_cdbl", 1, 1}, {"CSNG", "jet_cdbl", 1, 1},
            {"CCUR", "jet_cdbl", 1, 1}, {"CDEC", "jet_cdbl", 1, 1}, {"CDATE", "jet_cdate", 1, 1},
            {"CVDATE", "jet_cdate", 1, 1}, {"DATEVALUE", "jet_datevalue", 1, 1}, {"TIMEVALUE", "jet_timevalue", 1, 1},
            {"NOW", "jet_now", 0, 0}, {"DATE", "jet_today", 0, 0}, {"TIME", "jet_time", 0, 0},
            {"YEAR", "jet_year", 1, 1}, {"MONTH", "jet_month", 1, 1}, {"DAY", "jet_day", 1, 1},
            {"HOUR", "jet_hour", 1, 1}, {"MINUTE", "jet_minute", 1, 1}, {"SECOND", "jet_second", 1, 1},
            {"WEEKDAY", "jet_weekday", 1, 2}, {"DATESERIAL", "jet_dateserial", 3, 3},
            {"DATEADD", "jet_dateadd", 3, 3}, {"DATEDIFF", "jet_datediff", 3, 3}, {"FORMAT", "jet_format", 1, 2},
            {"SPACE", "jet_space", 1, 1}, {"STRING", "jet_string", 2, 2}, {"INT", "jet_int", 1, 1},
            {"FIX", "jet_fix", 1, 1}, {"SGN", "jet_sgn", 1, 1}, {"ROUND", "jet_round", 1, 2},
            {"ABS", "abs", 1, 1}, {"LEN", "length", 1, 1}, {"TRIM", "trim", 1, 1}, {"LTRIM", "ltrim", 1, 1},
            {"RTRIM", "rtrim", 1, 1}, {"REPLACE", "replace", 3, 3}, {"FIRST", "jet_first", 1, 1},
            {"LAST", "jet_last", 1, 1}, {"COUNT", "COUNT", 1, 1}, {"SUM", "SUM", 1, 1}, {"AVG", "AVG", 1, 1},
            {"MAX", "MAX", 1, 1}, {"MIN", "MIN", 1, 1},
        };
        for (const Simple& s : kSimple) {
            if (fn == QLatin1String(s.jet)) return call(s.target, s.lo, s.hi);
        }
        if (fn == QLatin1String("IIF")) {
            need(3, 3);
            // CASE evaluates only the branch it picks, and a Null condition leads to the ELSE
            // branch.
            return other(QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)").arg(a[0].sql, a[1].sql, a[2].sql));
        }
        if (fn == QLatin1String("NZ")) {
            need(1, 2);
            // With one argument a Null is replaced by the empty text; the second argument, when
            // given, takes its place.
            return other(QStringLiteral("coalesce(%1, %2)").arg(a[0].sql, n == 2 ? a[1].sql : QStringLiteral("''")));
        }
        if (fn == QLatin1String("ISNULL")) {
            need(1, 1);
            // SQLite's IS NULL yields 1 or 0; the minus turns it into Jet's -1 or 0.
            return other(QStringLiteral("(-(%1 IS NULL))").arg(a[0].sql));
        }
        if (fn == QLatin1String("CBOOL")) {
            need(1, 1);
            // CBool(5) becomes (-(5 <> 0)), which is -1, and a Null argument stays Null.
            return other(QStringLiteral("(-(%1 <> 0))").arg(a[0].sql));
        }
        if (fn == QLatin1String("LEFT")) {
            need(2, 2);
            // substr counts characters from 1, so the first n characters start there.
            return other(QStringLiteral("substr(%1, 1, %2)").arg(a[0].sql, a[1].sql));
        }
        if (fn == QLatin1String("MID")) {
            need(2, 3);
            // Mid and substr take the same arguments, start from 1 and an optional length, so the
            // list is passed on as it is.
            return other(QStringLiteral("substr(%1)").arg(args()));
        }
        if (fn == QLatin1String("CHR") || fn == QLatin1String("CHRW")) {
            need(1, 1);
            // Chr of a constant is a constant: JetQuoteText's Chr(34) and Chr(124) fold away.
            bool ok = false;
            const int code = a[0].kind == Ex::Number ? a[0].sql.toInt(&ok) : 0;
            if (ok && code >= 0 && code < 128) return textLiteral(QString(QChar(code)));
            // What is not folded is computed at run time, and here Chr and ChrW part ways: jet_chr
            // for the first, SQLite's char for the second.
            return other(QStringLiteral("%1(%2)").arg(fn == QLatin1String("CHR") ? QStringLiteral("jet_chr") : QStringLiteral("char"), a[0].sql));
        }
        if (fn == QLatin1String("INSTR")) {
            // InStr([start,] s1, s2[, compare]); in a query the comparison ignores case unless
            // compare is 0.
            need(2, 4);
            // jet_instr is given four arguments each time: InStr("ab", "b") becomes jet_instr(1,
            // 'ab', 'b', 1).
            if (n == 2) return other(QStringLiteral("jet_instr(1, %1, %2, 1)").arg(a[0].sql, a[1].sql));
            // Three arguments are read as start, text and sought text, not as two texts and a
            // compare mode, so only the mode is added.
            if (n == 3) return other(QStringLiteral("jet_instr(%1, 1)").arg(args()));
            return other(QStringLiteral("jet_instr(%1)").arg(args()));
        }
        // Anything else (an SQLite function, or an unknown name SQLite will report).
        return other(QStringLiteral("%1(%2)").arg(written, args()));
    }
};

}  // namespace

// Runs both stages, tokens first and the rewrite second, and turns either kind of failure into
// result->error. result should come in empty, because success is judged by an empty error. names
// may hold entries even after a failure, so it is meaningful only when the result is ok.
void Translate(const QString& text, const JetNameResolver& resolver, bool conditionOnly, JetSqlTranslation* result,
               NameLog* names)
{
    QList<Token> tokens;
    QString err;
    if (!Tokenize(text, &tokens, &err)) {
        result->error = err;
    } else {
        try {
            // The translator appends file names straight to the result while it parses, so they
            // are there before it is known whether the statement succeeds.
            Translator tr(tokens, resolver, names, &result->attachedDatabases);
            result->sql = conditionOnly ? tr.condition() : tr.statement();
        } catch (const Failure& f) {
            result->error = f.message;
        }
    }
    // Removes what was collected before a failure, so a result with an error carries neither SQL
    // nor files to attach.
    if (!result->error.isEmpty()) {
        result->sql.clear();
        result->attachedDatabases.clear();
    }
}

}  // namespace jetsql
