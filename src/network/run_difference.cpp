// SPDX-License-Identifier: MIT
#include "network/run_difference.h"

#include "compare/schedule_comparison.h"
#include "routes/train_numbers.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace ostrel {

namespace {

using Positions = std::unordered_map<std::string_view, std::size_t>;
using Unplaced = std::unordered_map<std::string_view, const RouteStop*>;

// The calls a run could not place, by station, the first of each.
Unplaced unplaced_of(const Route& train)
{
    Unplaced unplaced;
    for (const RouteStop& call : train.unplaced)
        unplaced.emplace(call.station, &call);
    return unplaced;
}

// "K1/K4" and K1 are one train's numbers at a station, not a change.
bool renumbered(const RouteStop& before, const RouteStop& after)
{
    return before.train_no != after.train_no && !share_a_number(before.train_no, after.train_no);
}

// A station a run calls at twice is taken at its first call.
Positions positions_of(const Route& train)
{
    Positions positions;
    positions.reserve(train.stops.size());
    for (std::size_t index = 0; index < train.stops.size(); ++index)
        positions.emplace(train.stops[index].station, index);
    return positions;
}

// Where the stations both runs call at begin and end along one run; nothing when they share none.
struct Span {
    std::optional<std::size_t> first;
    std::size_t last = 0;

    bool before(std::size_t index) const { return first && index < *first; }
    bool after(std::size_t index) const { return first && index > last; }
};

Span shared_span(const Route& run, const Positions& other)
{
    Span span;
    for (std::size_t index = 0; index < run.stops.size(); ++index) {
        if (!other.contains(run.stops[index].station))
            continue;
        if (!span.first)
            span.first = index;
        span.last = index;
    }
    return span;
}

// A station one run calls at and the other does not: beyond the shared stations at an end that changed it comes
// with that change, elsewhere it is a stop that changed.
NetworkChange one_sided(std::size_t index, const Span& span, bool start_changed, bool end_changed)
{
    const bool before = !span.first || span.before(index);
    const bool after = !span.first || span.after(index);
    return (start_changed && before) || (end_changed && after) ? NetworkChange::EndsChanged
                                                               : NetworkChange::StopsChanged;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text.append(text.empty() ? "" : "、").append(name);
    return text;
}

struct Shifts {
    std::optional<int> first;
    int least = 0;
    int most = 0;
    bool any = false;

    void add(std::optional<int> shift)
    {
        if (!shift)
            return;
        least = any ? std::min(least, *shift) : *shift;
        most = any ? std::max(most, *shift) : *shift;
        any = true;
    }
    bool moved() const { return any && (least != 0 || most != 0); }
    std::string text() const
    {
        const std::string at_first = shift_text(first.value_or(0));
        if (least == most)
            return at_first;
        return at_first + "（各站" + shift_text(least) + "至" + shift_text(most) + "）";
    }
};

// "丙至丁由G100改为G102" for each stretch of shared stations whose number changed, when some kept theirs.
std::string renumbered_stretches(const std::vector<std::pair<const RouteStop*, const RouteStop*>>& shared)
{
    const bool all_changed = std::all_of(shared.begin(), shared.end(),
                                         [](const auto& pair) { return renumbered(*pair.first, *pair.second); });
    if (all_changed)
        return {};
    std::vector<std::string> stretches;
    for (std::size_t begin = 0; begin < shared.size();) {
        const auto& [from, to] = shared[begin];
        std::size_t end = begin + 1;
        while (end < shared.size() && shared[end].first->train_no == from->train_no &&
               shared[end].second->train_no == to->train_no)
            ++end;
        if (renumbered(*from, *to)) {
            const std::string& last = shared[end - 1].second->station;
            const std::string where = end - begin == 1 ? to->station : to->station + "至" + last;
            stretches.push_back(where + "由" + from->train_no + "改为" + to->train_no);
        }
        begin = end;
    }
    std::string text;
    for (const std::string& stretch : stretches)
        text.append(text.empty() ? "" : "，").append(stretch);
    return text;
}

void append_detail(std::string& details, const std::string& part)
{
    if (!part.empty())
        details.append(details.empty() ? "" : "；").append(part);
}

// One station's call in both runs, by its pages' times and numbers.
ChangeSet compared_call(const RouteStop& before, const RouteStop& after, Shifts& shifts, bool first_shared)
{
    ChangeSet changes;
    if (renumbered(before, after))
        changes.add(NetworkChange::Renumbered);
    const auto arrival = shift_between(before.arrival, after.arrival);
    const auto departure = shift_between(before.departure, after.departure);
    if (first_shared)
        shifts.first = departure ? departure : arrival;
    shifts.add(arrival);
    shifts.add(departure);
    if (arrival.value_or(0) != 0 || departure.value_or(0) != 0)
        changes.add(NetworkChange::Retimed);
    return changes;
}

// A call one run's page lists and the other's does not, which its route could not place: the stopping pattern
// changed there. With no place in the run it may lie beyond the shared stations at a changed end, so it is then named
// as well (`unknown` is set).
void unplaced_one_sided(const std::string& station, std::vector<std::string>& stops, std::vector<std::string>* unknown,
                        RunDifference& difference)
{
    stops.push_back(station);
    if (unknown)
        unknown->push_back(station);
    difference.stations.push_back({station, NetworkChange::StopsChanged});
}

// The calls neither run placed (a call one run placed is met with the stops): where both runs' pages list the
// station they are compared by their times; where one does, the train stopped there in that sweep only.
void compare_unplaced(const Route& earlier, const Route& later, const Positions& earlier_at, const Positions& later_at,
                      const Unplaced& earlier_unplaced, RunDifference& difference, Shifts& shifts,
                      std::vector<std::string>& added, std::vector<std::string>& dropped,
                      std::vector<std::string>* unknown)
{
    std::unordered_set<std::string_view> met;
    for (const RouteStop& call : later.unplaced) {
        if (later_at.contains(call.station) || earlier_at.contains(call.station) || !met.insert(call.station).second)
            continue;
        if (const auto before = earlier_unplaced.find(call.station); before != earlier_unplaced.end())
            difference.stations.push_back({call.station, compared_call(*before->second, call, shifts, !shifts.first)});
        else
            unplaced_one_sided(call.station, added, unknown, difference);
    }
    for (const RouteStop& call : earlier.unplaced) {
        if (earlier_at.contains(call.station) || later_at.contains(call.station) || !met.insert(call.station).second)
            continue;
        unplaced_one_sided(call.station, dropped, unknown, difference);
    }
}

} // namespace

RunDifference compare_runs(const Route& earlier, const Route& later)
{
    RunDifference difference;
    const Positions earlier_at = positions_of(earlier);
    const Positions later_at = positions_of(later);
    const Unplaced earlier_unplaced = unplaced_of(earlier);
    const Unplaced later_unplaced = unplaced_of(later);
    const bool start_changed = earlier.start_station != later.start_station;
    const bool end_changed = earlier.end_station != later.end_station;

    std::vector<std::pair<const RouteStop*, const RouteStop*>> shared;
    std::vector<std::string> added;
    Shifts shifts;
    const Span later_span = shared_span(later, earlier_at);
    for (std::size_t index = 0; index < later.stops.size(); ++index) {
        const RouteStop& stop = later.stops[index];
        const auto found = earlier_at.find(stop.station);
        if (found == earlier_at.end()) {
            if (const auto unplaced = earlier_unplaced.find(stop.station); unplaced != earlier_unplaced.end()) {
                difference.stations.push_back(
                    {stop.station, compared_call(*unplaced->second, stop, shifts, !shifts.first)});
                continue;
            }
            const NetworkChange change = one_sided(index, later_span, start_changed, end_changed);
            if (change == NetworkChange::StopsChanged)
                added.push_back(stop.station);
            difference.stations.push_back({stop.station, change});
            continue;
        }
        const RouteStop& before = earlier.stops[found->second];
        shared.emplace_back(&before, &stop);
        difference.stations.push_back({stop.station, compared_call(before, stop, shifts, shared.size() == 1)});
    }
    std::vector<std::string> dropped;
    const Span earlier_span = shared_span(earlier, later_at);
    for (std::size_t index = 0; index < earlier.stops.size(); ++index) {
        const RouteStop& stop = earlier.stops[index];
        if (later_at.contains(stop.station))
            continue;
        if (const auto unplaced = later_unplaced.find(stop.station); unplaced != later_unplaced.end()) {
            difference.stations.push_back(
                {stop.station, compared_call(stop, *unplaced->second, shifts, !shifts.first)});
            continue;
        }
        const NetworkChange change = one_sided(index, earlier_span, start_changed, end_changed);
        if (change == NetworkChange::StopsChanged)
            dropped.push_back(stop.station);
        difference.stations.push_back({stop.station, change});
    }
    std::vector<std::string> unplaced_at_changed_end;
    compare_unplaced(earlier, later, earlier_at, later_at, earlier_unplaced, difference, shifts, added, dropped,
                     start_changed || end_changed ? &unplaced_at_changed_end : nullptr);

    if (earlier.numbers() != later.numbers())
        difference.changes.add(NetworkChange::Renumbered);
    for (StationMark& mark : difference.stations) {
        if (start_changed || end_changed)
            mark.changes.add(NetworkChange::EndsChanged);
        difference.changes.add(mark.changes);
    }
    if (difference.changes.has(NetworkChange::Renumbered))
        append_detail(difference.details, renumbered_stretches(shared));
    std::string stops;
    if (!added.empty())
        stops = "增停：" + joined(added);
    if (!dropped.empty())
        stops.append(stops.empty() ? "" : "；").append("取消：" + joined(dropped));
    append_detail(difference.details, stops);
    if (shifts.moved())
        append_detail(difference.details, shifts.text());
    if (!unplaced_at_changed_end.empty())
        append_detail(difference.details, "未能排入经路：" + joined(unplaced_at_changed_end));
    return difference;
}

RunDifference whole_run(const Route& train, NetworkChange change)
{
    RunDifference difference;
    difference.changes.add(change);
    difference.stations.reserve(train.stops.size() + train.unplaced.size());
    std::unordered_set<std::string_view> met;
    for (const std::vector<RouteStop>* calls : {&train.stops, &train.unplaced}) {
        for (const RouteStop& call : *calls) {
            if (met.insert(call.station).second)
                difference.stations.push_back({call.station, change});
        }
    }
    return difference;
}

} // namespace ostrel
