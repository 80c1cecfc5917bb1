/*
 * Decodes one XMP packet with exiv2 into a local property list and, once the whole packet is
 * decoded, pushes the values to the caller's visitor, one synchronous call per value.
 */
#include "xmpcore.h"

#include <exiv2/exiv2.hpp>

#include <mutex>
#include <string>

#define XMP_EXPORT __attribute__((visibility("default")))

namespace {
void initialise()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize();
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}
}  // namespace

extern "C" XMP_EXPORT int XmpCoreVisitPacket(const char* packet, size_t length, XmpCoreVisitor visit, void* context)
{
    if (!packet || !visit) return -1;
    initialise();
    Exiv2::XmpData data;
    try {
        if (Exiv2::XmpParser::decode(data, std::string(packet, length)) != 0) return -1;
        for (const Exiv2::Xmpdatum& d : data) {
            std::string ns = Exiv2::XmpProperties::ns(d.groupName());
            // One trailing slash is dropped so that receivers can compare the URI with a constant
            // written without it.
            if (!ns.empty() && ns.back() == '/') ns.pop_back();
            const std::string path = d.tagName();
            const Exiv2::TypeId type = d.typeId();
            if (type == Exiv2::xmpSeq || type == Exiv2::xmpBag || type == Exiv2::xmpAlt) {
                const long n = d.count();
                // The strings passed here and below live only as long as the call, so a visitor
                // must copy what it wants to keep.
                for (long i = 0; i < n && i < 100000; ++i) visit(context, ns.c_str(), path.c_str(), d.toString(i).c_str(), int(i));
            } else {
                visit(context, ns.c_str(), path.c_str(), d.toString().c_str(), -1);
            }
        }
    } catch (const Exiv2::AnyError&) {
        return -1;
    } catch (const std::exception&) {
        return -1;
    }
    return 0;
}
