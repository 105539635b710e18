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

void mapLargeBlocksApart(std::size_t bytes, std::size_t keptAtTop) {
#if defined(__GLIBC__)
    // Setting the bounds also stops glibc from moving them.
    auto bound = [](std::size_t n) { return static_cast<int>(n < INT_MAX ? n : INT_MAX); };
    mallopt(M_MMAP_THRESHOLD, bound(bytes));
    mallopt(M_TRIM_THRESHOLD, bound(keptAtTop));
#else
    (void)bytes;
    (void)keptAtTop;
#endif
}

}  // namespace eng
