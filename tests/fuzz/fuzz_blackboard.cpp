// Blackboard reader: the input as an XMP packet taken into the blackboard record. Every text the
// record holds must end inside its field, the counts must match the arrays, and the record must
// be given back whole.
#include "fuzzsupport.h"
#include "xmpelectboardreader.h"

#include <cstring>

namespace {
bool terminated(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ElectBoardInfo info;
    std::memset(&info, 0xAB, sizeof info);  // the reader must not trust what it is handed
    const int rc = ElectBoardInfoFromPacket(reinterpret_cast<const char*>(data), size, &info);
    FUZZ_CHECK(rc == 1 || rc == 0 || rc == -1);
    if (rc != 1) FUZZ_CHECK(info.reserveTexts == nullptr && info.measurements == nullptr);
    FUZZ_CHECK(rc != 1 || info.flags != 0);
    const int reserves = BoardReserveCount(info), measures = BoardMeasureCount(info);
    FUZZ_CHECK((reserves == 0) == (info.reserveTexts == nullptr));
    FUZZ_CHECK((measures == 0) == (info.measurements == nullptr));
    FUZZ_CHECK(terminated(info.majorCategory, sizeof info.majorCategory) && terminated(info.photoSection, sizeof info.photoSection) &&
               terminated(info.workType, sizeof info.workType) && terminated(info.kind, sizeof info.kind) &&
               terminated(info.subKind, sizeof info.subKind) && terminated(info.title, sizeof info.title) &&
               terminated(info.location, sizeof info.location) && terminated(info.contractorNote, sizeof info.contractorNote));
    for (int i = 0; i < reserves; ++i) FUZZ_CHECK(terminated(info.reserveTexts[i], sizeof(ElectBoardReserveText)));
    for (int i = 0; i < measures; ++i) {
        const ElectBoardMeasurement& m = info.measurements[i];
        FUZZ_CHECK(m.flags != 0 && (m.flags & ~0x1F) == 0);
        FUZZ_CHECK(terminated(m.item, 32) && terminated(m.symbol, 32) && terminated(m.designValue, 32) && terminated(m.measuredValue, 32) &&
                   terminated(m.unitName, 32));
    }
    ReleaseElectBoardInfo(&info);
    FUZZ_CHECK(info.reserveTexts == nullptr && info.measurements == nullptr && BoardReserveCount(info) == 0 && BoardMeasureCount(info) == 0);
    return 0;
}
