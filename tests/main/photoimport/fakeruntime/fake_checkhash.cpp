// The authenticity check with the answer named by the file: "<code>_<anything>" answers <code>
// (a file named "-2_date.jpg" answers -2); any other name answers 1.
#include <cstdlib>
#include <cstring>
#include <unistd.h>

extern "C" __attribute__((visibility("default"))) int JACIC_CheckHashValue(const char* path)
{
    // Handed the import's opening of the photo: the name is the name that file was opened by.
    char opened[4096] = {};
    if (std::strncmp(path, "/proc/self/fd/", 14) == 0 && ::readlink(path, opened, sizeof opened - 1) > 0) path = opened;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    char* end = nullptr;
    const long code = std::strtol(name, &end, 10);
    return end != name && *end == '_' ? int(code) : 1;
}
