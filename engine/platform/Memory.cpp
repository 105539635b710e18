#include "engine/platform/Memory.h"

#include <cstdlib>  // defines __GLIBC__ on glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace eng {

void keepLargeBlocksMapped() {
#if defined(__GLIBC__)
    constexpr int kThreshold = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, kThreshold);  // a fixed threshold also stops the raising
#endif
}

}  // namespace eng
