// SPDX-License-Identifier: MIT
#include "network/train_matching.h"

#include "compare/schedule_comparison.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace ostrel {

namespace {

constexpr int kMinutesPerDay = 24 * 60;
// Runs whose first calls are farther apart than this are not weighed as one train: a first station dropped or added
// moves the first call, hence more room than the shift allowed.
constexpr int kFirstCallWindow = 3 * 60;
// Weighed at most this many runs for each, so that a hostile sweep of thousands of identical runs stays linear.
constexpr std::size_t kMaxWeighed = 256;

using Trains = std::vector<Route>;

std::vector<std::string> distinct_numbers(const Route& train)
{
    if (train.second_no.empty())
        return {train.train_no};
    return {train.train_no, train.second_no};
}

struct Side {
    const Trains& trains;
    std::vector<std::string> numbers; // each train's, "K1/K2", to break ties by content
    std::vector<bool> paired;

    explicit Side(const Trains& all) : trains(all), paired(all.size())
    {
        numbers.reserve(all.size());
        for (const Route& train : all)
            numbers.push_back(train.numbers());
    }
};

struct Candidate {
    std::size_t differing_stations = 0; // or, by number, fewer shared numbers as a larger figure
    long total_shift = 0;
    std::size_t earlier = 0;
    std::size_t later = 0;
};

// Takes the best candidates first, each train once; ties go by the trains' numbers, not by their places in the lists.
void take_best(std::vector<Candidate>& candidates, Side& earlier, Side& later, bool by_run,
               std::vector<TrainPair>& pairs)
{
    std::sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
        return std::tie(a.differing_stations, a.total_shift, earlier.numbers[a.earlier], later.numbers[a.later]) <
               std::tie(b.differing_stations, b.total_shift, earlier.numbers[b.earlier], later.numbers[b.later]);
    });
    for (const Candidate& candidate : candidates) {
        if (earlier.paired[candidate.earlier] || later.paired[candidate.later])
            continue;
        earlier.paired[candidate.earlier] = later.paired[candidate.later] = true;
        pairs.push_back({candidate.earlier, candidate.later, by_run});
    }
}

// Minutes after midnight of a run's first call, or nothing.
std::optional<int> first_call(const Route& train)
{
    if (train.stops.empty())
        return std::nullopt;
    const RouteStop& first = train.stops.front();
    const auto departure = minutes_of_day(first.departure);
    return departure ? departure : minutes_of_day(first.arrival);
}

// Whether two runs share a station or the time of their first call.
bool related(const Route& earlier, const Route& later)
{
    const auto first = first_call(earlier);
    if (first && first == first_call(later))
        return true;
    std::unordered_set<std::string_view> stations;
    for (const RouteStop& stop : earlier.stops)
        stations.insert(stop.station);
    return std::any_of(later.stops.begin(), later.stops.end(),
                       [&](const RouteStop& stop) { return stations.contains(stop.station); });
}

// Trains sharing a number, among those not yet paired; only runs that are related unless `any_run`.
void pair_by_number(Side& earlier, Side& later, bool any_run, std::vector<TrainPair>& pairs)
{
    std::unordered_map<std::string, std::vector<std::size_t>> trains_of_number;
    for (std::size_t index = 0; index < earlier.trains.size(); ++index) {
        if (earlier.paired[index])
            continue;
        for (std::string& number : distinct_numbers(earlier.trains[index]))
            trains_of_number[std::move(number)].push_back(index);
    }
    std::vector<Candidate> candidates;
    for (std::size_t index = 0; index < later.trains.size(); ++index) {
        if (later.paired[index])
            continue;
        std::map<std::size_t, std::size_t> shared;
        for (const std::string& number : distinct_numbers(later.trains[index])) {
            if (const auto found = trains_of_number.find(number); found != trains_of_number.end()) {
                for (const std::size_t train : found->second)
                    ++shared[train];
            }
        }
        for (const auto& [train, count] : shared) {
            if (any_run || related(earlier.trains[train], later.trains[index]))
                candidates.push_back({~count, 0, train, index});
        }
    }
    take_best(candidates, earlier, later, false, pairs);
}

std::optional<Candidate> weigh_runs(const Route& earlier, const Route& later)
{
    std::unordered_map<std::string_view, const RouteStop*> later_at;
    for (const RouteStop& stop : later.stops)
        later_at.emplace(stop.station, &stop);
    std::size_t shared = 0;
    long total = 0;
    for (const RouteStop& stop : earlier.stops) {
        const auto found = later_at.find(stop.station);
        if (found == later_at.end())
            continue;
        ++shared;
        for (const auto& [from, to] : {std::pair(&stop.arrival, &found->second->arrival),
                                       std::pair(&stop.departure, &found->second->departure)}) {
            const int shift = std::abs(shift_between(*from, *to).value_or(0));
            if (shift > kRenumberedShiftMinutes)
                return std::nullopt;
            total += shift;
        }
    }
    const std::size_t longer = std::max(earlier.stops.size(), later.stops.size());
    if (shared == 0 || shared * 3 < longer * 2)
        return std::nullopt;
    return Candidate{earlier.stops.size() + later.stops.size() - 2 * shared, total, 0, 0};
}

bool near_in_day(std::optional<int> a, std::optional<int> b)
{
    if (!a || !b)
        return true;
    const int apart = std::abs(*a - *b);
    return std::min(apart, kMinutesPerDay - apart) <= kFirstCallWindow;
}

void pair_by_run(Side& earlier, Side& later, std::vector<TrainPair>& pairs)
{
    using Ends = std::pair<std::string_view, std::string_view>;
    std::map<Ends, std::vector<std::size_t>> later_by_ends;
    for (std::size_t index = 0; index < later.trains.size(); ++index) {
        const Route& train = later.trains[index];
        if (!later.paired[index])
            later_by_ends[{train.start_station, train.end_station}].push_back(index);
    }
    std::vector<Candidate> candidates;
    for (std::size_t index = 0; index < earlier.trains.size(); ++index) {
        const Route& train = earlier.trains[index];
        const auto group = later_by_ends.find({train.start_station, train.end_station});
        if (earlier.paired[index] || group == later_by_ends.end())
            continue;
        std::size_t weighed = 0;
        for (const std::size_t other : group->second) {
            if (weighed == kMaxWeighed)
                break;
            if (!near_in_day(first_call(train), first_call(later.trains[other])))
                continue;
            ++weighed;
            if (auto candidate = weigh_runs(train, later.trains[other])) {
                candidate->earlier = index;
                candidate->later = other;
                candidates.push_back(*candidate);
            }
        }
    }
    take_best(candidates, earlier, later, true, pairs);
}

} // namespace

std::vector<TrainPair> match_trains(const Trains& earlier, const Trains& later)
{
    Side from(earlier);
    Side to(later);
    std::vector<TrainPair> pairs;
    pair_by_number(from, to, false, pairs);
    pair_by_run(from, to, pairs);
    pair_by_number(from, to, true, pairs);
    for (std::size_t index = 0; index < earlier.size(); ++index) {
        if (!from.paired[index])
            pairs.push_back({index, std::nullopt, false});
    }
    for (std::size_t index = 0; index < later.size(); ++index) {
        if (!to.paired[index])
            pairs.push_back({std::nullopt, index, false});
    }
    return pairs;
}

} // namespace ostrel
