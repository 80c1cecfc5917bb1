// Jet SQL translator: the input (UTF-8) as a statement and as a filter condition, with a
// resolver that renames some names the way a schema would.
#include "fuzzsupport.h"
#include "jetsql.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const JetNameResolver resolver = [](const QString& name) {
        return name.startsWith(QLatin1Char('t'), Qt::CaseInsensitive) ? name.toUpper() : name;
    };
    const JetSqlTranslation t = TranslateJetSqlFull(text, resolver);
    FUZZ_CHECK(t.ok() || t.sql.isEmpty());
    // Cached: the same text translates the same.
    const JetSqlTranslation again = TranslateJetSqlFull(text, resolver);
    FUZZ_CHECK(again.sql == t.sql && again.error == t.error);
    QString error;
    const QString condition = TranslateJetCondition(text, resolver, &error);
    FUZZ_CHECK(condition.isEmpty() || error.isEmpty());
    // A quoted text is one expression whatever it holds; the tokenizer refuses a NUL character
    // anywhere in a statement, in a literal too.
    const JetSqlTranslation quoted = TranslateJetSqlFull(QStringLiteral("SELECT ") + JetQuoteText(text) + QStringLiteral(" AS x"));
    FUZZ_CHECK(quoted.ok() || text.contains(QChar(0)));
    return 0;
}
