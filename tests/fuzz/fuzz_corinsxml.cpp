// CORINS XML reader: any bytes read with entities and DTDs off; the orderer lookup is asked only
// for digits, and every text fits its 520-byte buffer.
#include "cp932.h"
#include "externalmediareader.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ExternalMedia::OrdererLookup lookup = [](const QStringList& codes) {
        for (const QString& c : codes)
            for (const QChar ch : c) FUZZ_CHECK(ch >= QLatin1Char('0') && ch <= QLatin1Char('9'));
        return QStringList{QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("d")};
    };
    QList<ExternalMediaEntry> entries;
    const int rc = ExternalMedia::ReadCorinsXml(bytes, lookup, &entries);
    FUZZ_CHECK(rc == 0 || rc == 2);
    if (rc == 2) FUZZ_CHECK(entries.isEmpty());
    for (const ExternalMediaEntry& e : entries) FUZZ_CHECK(!e.text.isEmpty() && cp932::byteLength(e.text) <= 519);
    const qint16 version = ExternalMedia::CheckCorinsXmlVersion(bytes);
    FUZZ_CHECK(version == 11 || version == -1);
    return 0;
}
