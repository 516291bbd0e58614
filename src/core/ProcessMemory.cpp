#include "core/ProcessMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvane {

void keepMemoryReturnable() {
#if defined(__GLIBC__)
    // Setting the thresholds fixes them: the allocator no longer moves them up on its own.
    constexpr int kLargeBlock = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
    mallopt(M_TRIM_THRESHOLD, kLargeBlock);
    mallopt(M_ARENA_MAX, 1);
#endif
}

void giveFreeMemoryBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace orvane
