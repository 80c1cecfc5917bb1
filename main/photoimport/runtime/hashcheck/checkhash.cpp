// The authenticity check of digital construction photos, as far as it can be built from what is
// public: the photo carries check data computed when it was taken over the picture and its
// shooting date, and only the standard body's own check can recompute it. Neither where the
// data sits in the file nor what exactly is hashed is described publicly, so this library does
// not verify anything: every photo it can read is "not applicable" (-301), never "passed" (1).
// A photo it cannot read is an error of the check (-302).
//
// Entry point: int JACIC_CheckHashValue(const char* path), path in code page 932. Plain C and
// the C library only, so that it loads and unloads like any outside library.
#include <cerrno>
#include <cstdio>
#include <iconv.h>
#include <string>
#include <sys/stat.h>

namespace {
constexpr int kNotApplicable = -301;
constexpr int kCheckError = -302;

// The path in the file system's encoding (UTF-8); false when it is no code page 932 text.
bool toUtf8(const char* cp932, std::string* out)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == iconv_t(-1)) return false;
    std::string in(cp932);
    std::string buffer(in.size() * 3 + 4, '\0');
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == size_t(-1) || srcLeft != 0) return false;
    out->assign(buffer.data(), buffer.size() - dstLeft);
    return true;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int JACIC_CheckHashValue(const char* path)
{
    if (!path || !*path) return kCheckError;
    std::string name;
    if (!toUtf8(path, &name)) return kCheckError;
    struct stat st {};
    if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kCheckError;
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return kCheckError;
    std::fclose(f);
    return kNotApplicable;
}
