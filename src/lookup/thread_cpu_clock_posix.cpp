// SPDX-License-Identifier: MIT
#include "lookup/thread_cpu_clock.h"

#include <time.h>

namespace ostrel {

std::chrono::nanoseconds thread_cpu_time()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace ostrel
