#include "engine/platform/Memory.h"

#include <climits>
#include <cstdlib>  // defines __GLIBC__ on glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace eng {

void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void mapLargeBlocksApart(std::size_t bytes) {
#if defined(__GLIBC__)
    // Setting the bound also stops glibc from moving it.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes < INT_MAX ? bytes : INT_MAX));
#else
    (void)bytes;
#endif
}

}  // namespace eng
