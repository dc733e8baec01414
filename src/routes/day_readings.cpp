// SPDX-License-Identifier: MIT
#include "routes/day_readings.h"

#include <cstdint>
#include <unordered_map>

namespace ostrel {

namespace {

constexpr int kDay = 24 * 60;
// Calls held in a 64-bit set; a run of more is left to the times alone.
constexpr std::size_t kMostCalls = 64;
// States looked at before a run counts as having too many readings to tell apart.
constexpr std::size_t kMostStates = 100000;

// The first time of day `from` comes round at or after `now`.
int next_at(int from, int now)
{
    return now <= from ? from : from + (now - from + kDay - 1) / kDay * kDay;
}

class Search {
public:
    Search(const std::vector<DayCall>& calls, int end_from, const std::vector<std::vector<std::size_t>>& before)
        : calls_(calls), end_from_(end_from), before_(calls.size(), 0)
    {
        result_.from.resize(calls.size());
        for (std::size_t i = 0; i < calls.size() && i < before.size(); ++i) {
            for (std::size_t j : before[i])
                before_[i] |= std::uint64_t{1} << j;
        }
        full_ = calls.size() == kMostCalls ? ~std::uint64_t{0} : (std::uint64_t{1} << calls.size()) - 1;
    }

    DayReadings run()
    {
        if (calls_.size() > kMostCalls) {
            result_.complete = false;
            return result_;
        }
        ends(0, 0);
        if (!result_.complete) {
            result_.end.clear();
            for (auto& times : result_.from)
                times.clear();
        }
        return result_;
    }

private:
    struct Key {
        std::uint64_t placed;
        int now;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const { return std::hash<std::uint64_t>()(k.placed * 31 + k.now); }
    };

    // Whether the calls not in `placed` and then the end can follow a departure at `now`; records each time taken.
    bool ends(std::uint64_t placed, int now)
    {
        if (placed == full_) {
            const int end = next_at(end_from_, now == 0 ? 1 : now);
            if (end > kLongestRun)
                return false;
            result_.end.insert(end);
            return true;
        }
        const Key key{placed, now};
        if (const auto known = seen_.find(key); known != seen_.end())
            return known->second;
        if (seen_.size() >= kMostStates) {
            result_.complete = false;
            return false;
        }
        bool any = false;
        for (std::size_t i = 0; i < calls_.size() && result_.complete; ++i) {
            const std::uint64_t bit = std::uint64_t{1} << i;
            if ((placed & bit) || (before_[i] & ~placed))
                continue;
            const int at = next_at(calls_[i].from, now);
            if (at + calls_[i].dwell > kLongestRun)
                continue;
            if (ends(placed | bit, at + calls_[i].dwell)) {
                result_.from[i].insert(at);
                any = true;
            }
        }
        seen_.emplace(key, any);
        return any;
    }

    const std::vector<DayCall>& calls_;
    int end_from_;
    std::vector<std::uint64_t> before_;
    std::uint64_t full_ = 0;
    DayReadings result_;
    std::unordered_map<Key, bool, KeyHash> seen_;
};

} // namespace

DayReadings day_readings(const std::vector<DayCall>& calls, int end_from,
                         const std::vector<std::vector<std::size_t>>& before)
{
    return Search(calls, end_from, before).run();
}

} // namespace ostrel
