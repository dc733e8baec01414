// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <optional>

namespace ostrel {

// When a run's next request may begin: `delay` after the last one began, and later while the site is in trouble.
// A site that asks to wait (Retry-After) is waited out; one that keeps failing is left alone for twice as long after
// each failure in a row, 1 s after the first and never more than a minute.
class RequestPacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit RequestPacer(std::chrono::milliseconds delay) : delay_(delay) {}

    void started(Clock::time_point at);
    // The site answered: its trouble, if any, is over.
    void answered();
    // The site failed, or asked (`asked`) to be left alone for a while.
    void site_failed(std::optional<std::chrono::seconds> asked, Clock::time_point now);
    // How long from `now` until the next request may begin.
    std::chrono::milliseconds wait(Clock::time_point now) const;

    static constexpr std::chrono::seconds kLongestBackOff{60};

private:
    std::chrono::milliseconds delay_;
    std::optional<Clock::time_point> last_start_;
    Clock::time_point not_before_{};
    int failures_in_row_ = 0;
};

} // namespace ostrel
