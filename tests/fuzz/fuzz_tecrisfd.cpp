// TECRIS ".FD" reader: any bytes read; a failure leaves no entries, a success at most one entry
// per line of the line table.
#include "externalmediareader.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<ExternalMediaEntry> entries;
    const int rc = ExternalMedia::ReadFd(bytes, &entries);
    FUZZ_CHECK(rc == 0 || rc == 2);
    if (rc == 2) FUZZ_CHECK(entries.isEmpty());
    FUZZ_CHECK(entries.size() <= 8);
    for (const ExternalMediaEntry& e : entries) FUZZ_CHECK(e.itemId != 1062 && e.text.size() <= 2047);
    return 0;
}
