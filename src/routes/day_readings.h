// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <set>
#include <vector>

namespace ostrel {

// The longest run a reading may take, in minutes from the start's departure: past the longest runs there are
// (about 60 hours), short of where a call's day could be told by nothing at all.
inline constexpr int kLongestRun = 72 * 60;

// A call between the ends of a run: its arrival in minutes after the start's departure, within the first day, and
// how long it stays.
struct DayCall {
    int from = 0;
    int dwell = 0;
};

// Every reading of a run that pages give times of day for: an order of the calls in which each arrives no earlier
// than the one before it leaves and within a day of it, the end last, all within kLongestRun, and each call after
// those `before` names.
struct DayReadings {
    bool complete = true;            // false when there were too many readings to look through
    std::vector<std::set<int>> from; // per call, its arrival in each reading, in minutes after the start's departure
    std::set<int> end;               // the end's arrival in each reading
    bool any() const { return !end.empty(); }
};

DayReadings day_readings(const std::vector<DayCall>& calls, int end_from,
                         const std::vector<std::vector<std::size_t>>& before);

} // namespace ostrel
