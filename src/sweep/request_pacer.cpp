// SPDX-License-Identifier: MIT
#include "sweep/request_pacer.h"

#include <algorithm>

namespace ostrel {

// Works out when the next request may begin as the later of two bounds: the last start plus the
// delay, and a not-before time that failures can only push back.
void RequestPacer::started(Clock::time_point at)
{
    last_start_ = at;
}

void RequestPacer::answered()
{
    failures_in_row_ = 0;
}

void RequestPacer::site_failed(std::optional<std::chrono::seconds> asked, Clock::time_point now)
{
    failures_in_row_ = std::min(failures_in_row_ + 1, 7); // 2^6 s is past the longest back-off already
    const std::chrono::seconds back_off =
        std::min<std::chrono::seconds>(std::chrono::seconds(1 << (failures_in_row_ - 1)), kLongestBackOff);
    // The longest wait wins: a third failure in a row backs off 4 s, but 30 s if the site asked
    // for that.
    not_before_ = std::max(not_before_, now + std::max(back_off, asked.value_or(std::chrono::seconds(0))));
}

std::chrono::milliseconds RequestPacer::wait(Clock::time_point now) const
{
    Clock::time_point earliest = not_before_;
    if (last_start_)
        earliest = std::max(earliest, *last_start_ + delay_);
    // Rounded up, since a wait cut to whole milliseconds could end just before the allowed moment.
    return std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(earliest - now));
}

} // namespace ostrel
