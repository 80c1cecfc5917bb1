#pragma once
// "XMPFiles.dll": takes the XMP packet out of a picture file, over exiv2.
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif
// 1 and the packet (free it with XmpFilesFreePacket) when the file has one; 0 when it has none
// or is no picture exiv2 knows; -1 when the file cannot be opened for reading.
int XmpFilesReadPacket(const char* path, char** packet, size_t* length);
void XmpFilesFreePacket(char* packet);
#ifdef __cplusplus
}
#endif
