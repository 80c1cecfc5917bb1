// The camera memo reader. The cameras keep their memos in a form of the camera maker's that is
// not described publicly, so this library reads none: every call answers "no memo" (non-zero)
// and leaves the buffers as they were. The import then treats every photo as one without a
// memo, as it does for photos of other cameras.
//
// Entry point: int GetXIFRMetaRootFile(path, count, -, -, names[2048], -, values[2048], extra[80]).
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int GetXIFRMetaRootFile(const char*, std::uint16_t* count, std::uint16_t*, std::uint16_t*,
                                                                            char*, std::uint16_t*, char*, char*)
{
    if (count) *count = 0;
    return 1;
}
