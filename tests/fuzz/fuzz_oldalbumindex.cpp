// The old albums' index "PHOTIDX.ini": every album it lists names one plain folder and a name.
#include "fuzzsupport.h"
#include "olddata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const OldData::OldAlbumIndex index = OldData::ParseOldAlbumIndex(text);
    FUZZ_CHECK(index.readable);
    FUZZ_CHECK(index.entries.size() + index.damagedLines <= text.count('\n') + 1);
    for (const OldData::OldAlbumEntry& e : index.entries) {
        FUZZ_CHECK(OldData::IsPlainEntryName(e.folder));
        FUZZ_CHECK(!e.name.isEmpty());
        FUZZ_CHECK(!e.folder.contains(QLatin1Char(',')) && !e.folder.contains(QLatin1Char('=')));
    }
    return 0;
}
