#pragma once
// "XMPCore.dll": parses an XMP packet, over exiv2, and hands out its properties one by one.
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif
// One property: its schema's namespace URI (without a trailing "/"), its path inside the schema
// ("Title", "Measurements/m:MeasurementItems[2]/it:Name"), its value as UTF-8 and, for an
// item of a plain array ("ClassificationRemarks"), its index from 0 (-1 otherwise).
typedef void (*XmpCoreVisitor)(void* context, const char* ns, const char* path, const char* value, int index);
// 0 after visiting every property; -1 when the packet is no valid XMP (nothing is visited).
int XmpCoreVisitPacket(const char* packet, size_t length, XmpCoreVisitor visit, void* context);
#ifdef __cplusplus
}
#endif
