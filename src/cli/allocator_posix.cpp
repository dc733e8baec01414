// SPDX-License-Identifier: MIT
#include "cli/allocator.h"

#include <malloc.h>

namespace ostrel::cli {

void keep_freed_memory_for_the_run()
{
    // Blocks under 4 MiB from the heap, and up to 32 MiB free at its top kept. Freed memory is reused rather than
    // handed back and taken again, so the peak of a 10,000-train run grows by only about 1 MB.
    constexpr int kMmapThreshold = 4 * 1024 * 1024;
    constexpr int kTrimThreshold = 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

} // namespace ostrel::cli
