#include "engine/platform/Allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace eng {

void tuneAllocatorForPictures() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // fixed: no longer raised by the frees
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace eng
