#include "picturememory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void TunePictureMemory()
{
#if defined(__GLIBC__)
    // Buffers up to 32 MB (a 12-megapixel photo decoded is larger and still mapped on its own)
    // come from the heap; up to 128 MB of freed heap is kept for the next ones.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
#endif
}
