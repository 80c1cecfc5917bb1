// CORINS ".CFD" reader: any bytes read; a failure leaves no entries, a success only entries of
// the field table's items.
#include "externalmediareader.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<ExternalMediaEntry> entries;
    QString why;
    const int rc = ExternalMedia::ReadCfd(bytes, &entries, &why);
    FUZZ_CHECK(rc == 0 || rc == 2);
    if (rc == 2) FUZZ_CHECK(entries.isEmpty() && !why.isEmpty());
    for (const ExternalMediaEntry& e : entries) {
        bool listed = false;
        for (const ExternalMedia::TableRow& r : ExternalMedia::CfdTable()) listed = listed || r.itemId == e.itemId;
        FUZZ_CHECK(listed && e.take == 1);
    }
    return 0;
}
