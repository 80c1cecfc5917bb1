#include "keyvaluetext.h"

#include "csvsplitter.h"

int ParseKeyValueList(const QString& line, QStringList& keys, QStringList& values)
{
    CCsvSplitter splitter;
    splitter.Split(line);
    keys.clear();
    values.clear();
    for (const QString& field : splitter.Fields()) {
        const int eq = field.indexOf(QLatin1Char('='));
        keys << (eq < 0 ? QString() : field.left(eq));
        values << (eq < 0 ? field : field.mid(eq + 1));
    }
    return 1;
}

QStringList KeyValueValues(const QString& line)
{
    QStringList keys, values;
    ParseKeyValueList(line, keys, values);
    return values;
}

int JoinWithAt(QString& out, const QString& a, const QString& b)
{
    if (a.isEmpty() && b.isEmpty()) return 0;
    out = a + QLatin1Char('@') + b;
    return 1;
}

int AppendHashTagged(QString& out, const QString& a, const QString& b, const QString& c)
{
    if (!JoinWithAt(out, a, b)) return 0;
    out += QLatin1Char('#') + c;
    return 1;
}

bool HasAtSign(const QString& text) { return text.contains(QLatin1Char('@')); }

int SplitAtSign(const QString& text, QString& a, QString& b)
{
    const int at = text.indexOf(QLatin1Char('@'));
    if (at < 0) return 0;
    a = text.left(at);
    b = text.mid(at + 1);
    return 1;
}

int SplitAtHash(const QString& text, QString& a, QString& b, QString& c)
{
    QString rest;
    if (!SplitAtSign(text, a, rest)) return 0;
    const int hash = rest.indexOf(QLatin1Char('#'));
    b = hash < 0 ? QString() : rest.left(hash);
    c = hash < 0 ? rest : rest.mid(hash + 1);
    return 1;
}

QString MakeInsEntry(const QString& text) { return QStringLiteral("INS=") + text; }
QString MakeUpdEntry(const QString& text) { return QStringLiteral("UPD=") + text; }
QString MakeDelEntry(const QString& text) { return QStringLiteral("DEL=") + text; }
QString MakeOrgEntry(const QString& text) { return QStringLiteral("ORG=") + text; }

int ClassifyEntryKey(const QString& key)
{
    if (key == QLatin1String("UPD")) return 0;
    if (key == QLatin1String("INS")) return 1;
    return 2;
}
