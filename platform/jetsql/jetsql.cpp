// The public entry points: a cache over the translator, and the Jet text quoting helper.
#include "jetsql.h"

#include "jetsqltranslator.h"

#include <QHash>
#include <QMutex>

using namespace jetsql;

namespace {

struct CacheEntry {
    JetSqlTranslation result;
    NameLog names;  // the names resolved and what they resolved to
};

QMutex g_cacheMutex;
QHash<QString, CacheEntry> g_cache;
constexpr int kCacheLimit = 2000;

bool namesStillResolve(const NameLog& names, const JetNameResolver& resolver)
{
    if (!resolver) {
        for (const auto& [written, resolved] : names)
            if (written != resolved) return false;
        return true;
    }
    for (const auto& [written, resolved] : names) {
        const QString r = resolver(written);
        if ((r.isEmpty() ? written : r) != resolved) return false;
    }
    return true;
}

// Statements and conditions share the cache; a condition's key starts with a character no
// statement text starts with.
const QChar kConditionKey(0x1);

JetSqlTranslation translate(const QString& text, const JetNameResolver& resolver, bool conditionOnly)
{
    const QString key = conditionOnly ? kConditionKey + text : text;
    {
        QMutexLocker lock(&g_cacheMutex);
        const auto it = g_cache.constFind(key);
        if (it != g_cache.constEnd()) {
            CacheEntry e = it.value();
            lock.unlock();
            // The resolver can change with the schema: the entry serves only while every name in
            // it still resolves the same way.
            if (namesStillResolve(e.names, resolver)) return e.result;
        }
    }
    CacheEntry entry;
    Translate(text, resolver, conditionOnly, &entry.result, &entry.names);
    if (!entry.result.ok()) return entry.result;  // failures are rare and not worth a slot
    QMutexLocker lock(&g_cacheMutex);
    if (g_cache.size() >= kCacheLimit) g_cache.clear();
    g_cache.insert(key, entry);
    return entry.result;
}

}  // namespace

JetSqlTranslation TranslateJetSqlFull(const QString& jetSql, const JetNameResolver& resolver)
{
    return translate(jetSql, resolver, false);
}

QString TranslateJetCondition(const QString& condition, const JetNameResolver& resolver, QString* error)
{
    const JetSqlTranslation r = translate(condition, resolver, true);
    if (error) *error = r.error;
    return r.sql;
}

QString TranslateJetSql(const QString& jetSql, const JetNameResolver& resolver, QString* error)
{
    JetSqlTranslation r = TranslateJetSqlFull(jetSql, resolver);
    if (r.ok() && !r.attachedDatabases.isEmpty()) {
        r.sql.clear();
        r.error = QStringLiteral("the statement names another database (IN '...'), which needs TranslateJetSqlFull");
    }
    if (error) *error = r.error;
    return r.sql;
}

QString TranslateJetSql(const QString& jetSql, const JetNameResolver& resolver)
{
    return TranslateJetSql(jetSql, resolver, nullptr);
}

QString JetQuoteText(const QString& text)
{
    QString out;
    bool inRun = false;
    const QLatin1String joiner(" & ");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('|')) {
            if (inRun) {
                out += QLatin1Char('"');
                inRun = false;
            }
            if (!out.isEmpty()) out += joiner;
            out += QStringLiteral("Chr(%1)").arg(c.unicode());
            continue;
        }
        if (!inRun) {
            if (!out.isEmpty()) out += joiner;
            out += QLatin1Char('"');
            inRun = true;
        }
        out += c;
    }
    if (inRun) out += QLatin1Char('"');
    if (out.isEmpty()) out = QStringLiteral("\"\"");
    return out;
}
