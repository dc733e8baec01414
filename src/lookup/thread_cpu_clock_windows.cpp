// SPDX-License-Identifier: MIT
#include "lookup/thread_cpu_clock.h"

#include <windows.h>

namespace ostrel {

namespace {

std::chrono::nanoseconds from_filetime(const FILETIME& time)
{
    const ULONGLONG ticks = (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return std::chrono::nanoseconds(ticks * 100); // FILETIME counts 100 ns ticks
}

} // namespace

std::chrono::nanoseconds thread_cpu_time()
{
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return {};
    return from_filetime(kernel) + from_filetime(user);
}

} // namespace ostrel
