/*
 * Opens a picture through exiv2, copies its XMP packet into a malloc buffer and passes ownership
 * to the caller, who gives it back through XmpFilesFreePacket.
 */
#include "xmpfiles.h"

#include <exiv2/exiv2.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#define XMP_EXPORT __attribute__((visibility("default")))

namespace {
void initialise()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize();
        // A damaged segment is the caller's finding, not a line on stderr.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

// Opening the file once beforehand keeps two failures apart: exiv2's exceptions end as 0 below, so
// a file that cannot be opened has to be caught here to give -1.
bool readable(const char* path)
{
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}
}  // namespace

extern "C" XMP_EXPORT int XmpFilesReadPacket(const char* path, char** packet, size_t* length)
{
    if (packet) *packet = nullptr;
    if (length) *length = 0;
    if (!path || !packet || !length || !readable(path)) return -1;
    initialise();
    std::string xmp;
    try {
        auto image = Exiv2::ImageFactory::open(path);
        if (!image.get()) return 0;
        image->readMetadata();
        xmp = image->xmpPacket();
    } catch (const Exiv2::AnyError&) {
        return 0;  // no picture, or a structure exiv2 cannot follow: nothing to read
    } catch (const std::exception&) {
        return 0;
    }
    if (xmp.empty()) return 0;
    char* copy = static_cast<char*>(std::malloc(xmp.size() + 1));
    if (!copy) return -1;
    std::memcpy(copy, xmp.data(), xmp.size());
    // The extra byte lets the packet be used as a C string and is not counted in the length.
    copy[xmp.size()] = 0;
    *packet = copy;
    *length = xmp.size();
    return 1;
}

extern "C" XMP_EXPORT void XmpFilesFreePacket(char* packet) { std::free(packet); }
