// The authenticity check with the answer named by the file: "<code>_<anything>" answers <code>
// (a file named "-2_date.jpg" answers -2); any other name answers 1.
#include <cstdlib>
#include <cstring>

extern "C" __attribute__((visibility("default"))) int JACIC_CheckHashValue(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    char* end = nullptr;
    const long code = std::strtol(name, &end, 10);
    return end != name && *end == '_' ? int(code) : 1;
}
