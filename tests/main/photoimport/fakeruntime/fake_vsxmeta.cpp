// The camera memo reader with answers the tests choose by the photo's file name:
//   "fail_*"     the call fails;
//   "overflow_*" a count of 65535 and buffers without a single terminating zero;
//   anything else four pairs, the second with an empty name: 大分類=工種A, (empty)=lost,
//                "Measure"="12.5", "Note"="" (names and values in code page 932).
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace {
const char kNames[] = "\x91\xe5\x95\xaa\x97\xde\0\0Measure\0Note";           // 大分類, "", Measure, Note
const char kValues[] = "\x8d\x48\x8e\xed" "A\0lost\0" "12.5\0";              // 工種A, lost, 12.5, ""
}

extern "C" __attribute__((visibility("default"))) int GetXIFRMetaRootFile(const char* path, std::uint16_t* count, std::uint16_t*,
                                                                            std::uint16_t*, char* names, std::uint16_t*, char* values, char*)
{
    // Handed the import's opening of the photo: the name is the name that file was opened by.
    char opened[4096] = {};
    if (std::strncmp(path, "/proc/self/fd/", 14) == 0 && ::readlink(path, opened, sizeof opened - 1) > 0) path = opened;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    if (std::strncmp(name, "fail_", 5) == 0) return 7;
    if (std::strncmp(name, "overflow_", 9) == 0) {
        *count = 65535;
        std::memset(names, 'n', 2048);
        std::memset(values, 'v', 2048);
        return 0;
    }
    *count = 4;
    std::memcpy(names, kNames, sizeof kNames);
    std::memcpy(values, kValues, sizeof kValues);
    return 0;
}
