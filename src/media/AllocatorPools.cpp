/*
 * Limits glibc's arenas and returns freed heap memory to the system; with another C library both
 * calls do nothing.
 */
#include "media/AllocatorPools.h"

#include <algorithm>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarnwick::media {

int allocatorPoolLimit(int cores)
{
    // An unknown core count of 0 gives 2 pools, 16 cores give 8.
    return std::clamp(cores, 1, 4) * 2;
}

void capAllocatorPools()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, allocatorPoolLimit(int(std::thread::hardware_concurrency())));
#endif
}

void trimAllocatorPools()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace tarnwick::media
