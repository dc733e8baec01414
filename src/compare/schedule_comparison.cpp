// SPDX-License-Identifier: MIT
#include "compare/schedule_comparison.h"

#include "model/text_order.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <span>
#include <tuple>

namespace ostrel {

namespace {

constexpr int kMinutesPerDay = 24 * 60;
// Farther than any two readable times are apart, so a time that cannot be read matches last.
constexpr int kUnreadableDistance = kMinutesPerDay / 2 + 1;
// Beyond this many candidate pairs within one number, pairing by time order instead of trying every pair keeps a
// hostile list from costing quadratic time and memory.
constexpr std::size_t kMaxCandidatePairs = 4096;

constexpr std::array<std::string_view, kChangeKindCount> kKindNames = {"新增", "停开", "改号", "改始发终到", "改点"};

using Records = std::vector<TrainRecord>;
using Indexes = std::vector<std::size_t>;

int compare_records(const TrainRecord& a, const TrainRecord& b)
{
    const auto left = fields(a);
    const auto right = fields(b);
    for (std::size_t column = 0; column < left.size(); ++column) {
        if (const int order = compare_code_points(left[column], right[column]); order != 0)
            return order;
    }
    return 0;
}

bool same_stations(const TrainRecord& a, const TrainRecord& b)
{
    return a.start_station == b.start_station && a.end_station == b.end_station;
}

// Readable times by the minute, so "9:05" from a workbook is "09:05" from a page; then other texts as text.
int compare_times(std::string_view a, std::string_view b)
{
    const auto x = minutes_of_day(a);
    const auto y = minutes_of_day(b);
    if (x && y)
        return (*x > *y) - (*x < *y);
    if (x || y)
        return x ? -1 : 1;
    return compare_code_points(a, b);
}

bool same_time(std::string_view a, std::string_view b)
{
    return compare_times(a, b) == 0;
}

bool same_times(const TrainRecord& a, const TrainRecord& b)
{
    return same_time(a.pass_arrival_time, b.pass_arrival_time) &&
           same_time(a.pass_departure_time, b.pass_departure_time);
}

// The short way round midnight: 23:58 to 00:03 is +5.
int signed_shift(int from, int to)
{
    const int forward = ((to - from) % kMinutesPerDay + kMinutesPerDay) % kMinutesPerDay;
    return forward > kMinutesPerDay / 2 ? forward - kMinutesPerDay : forward;
}

std::optional<int> shift_between(std::string_view from, std::string_view to)
{
    const auto start = minutes_of_day(from);
    const auto end = minutes_of_day(to);
    if (!start || !end)
        return std::nullopt;
    return signed_shift(*start, *end);
}

int time_distance(std::string_view a, std::string_view b)
{
    if (a == b)
        return 0;
    const auto shift = shift_between(a, b);
    return shift ? std::abs(*shift) : kUnreadableDistance;
}

int pair_distance(const TrainRecord& a, const TrainRecord& b)
{
    return time_distance(a.pass_arrival_time, b.pass_arrival_time) +
           time_distance(a.pass_departure_time, b.pass_departure_time);
}

Indexes every_index(const Records& records)
{
    Indexes order(records.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    return order;
}

// Sorted by `key`, then by the whole record: records that tie in every later step are taken in content order,
// whatever order the list came in.
template <typename Key> void sort_by(const Records& records, Indexes& indexes, Key key)
{
    std::sort(indexes.begin(), indexes.end(), [&](std::size_t a, std::size_t b) {
        const int order = key(records[a], records[b]);
        return order != 0 ? order < 0 : compare_records(records[a], records[b]) < 0;
    });
}

struct Pairing {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    Indexes earlier_left;
    Indexes later_left;
};

// Which trains of one number may pair in a step.
enum class Kept { StationsOrTimes, Nothing };

// Trains of one number on both sides: the nearest times pair first, then the same stations, then content order.
void pair_nearest(const Records& earlier, const Records& later, std::span<const std::size_t> from,
                  std::span<const std::size_t> to, Kept kept, Pairing& pairing)
{
    std::vector<std::tuple<int, bool, std::size_t, std::size_t>> candidates;
    candidates.reserve(from.size() * to.size());
    for (std::size_t i = 0; i < from.size(); ++i) {
        for (std::size_t j = 0; j < to.size(); ++j) {
            const TrainRecord& a = earlier[from[i]];
            const TrainRecord& b = later[to[j]];
            if (kept == Kept::StationsOrTimes && !same_stations(a, b) && !same_times(a, b))
                continue;
            candidates.emplace_back(pair_distance(a, b), !same_stations(a, b), i, j);
        }
    }
    std::sort(candidates.begin(), candidates.end());
    std::vector<bool> from_used(from.size()), to_used(to.size());
    for (const auto& [distance, other_stations, i, j] : candidates) {
        if (from_used[i] || to_used[j])
            continue;
        from_used[i] = to_used[j] = true;
        pairing.pairs.emplace_back(from[i], to[j]);
    }
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (!from_used[i])
            pairing.earlier_left.push_back(from[i]);
    }
    for (std::size_t j = 0; j < to.size(); ++j) {
        if (!to_used[j])
            pairing.later_left.push_back(to[j]);
    }
}

// Pairs the first `count` trains of each side in order; the rest are left.
void pair_first(std::span<const std::size_t> from, std::span<const std::size_t> to, std::size_t count, Pairing& pairing)
{
    for (std::size_t k = 0; k < count; ++k)
        pairing.pairs.emplace_back(from[k], to[k]);
    pairing.earlier_left.insert(pairing.earlier_left.end(), from.begin() + count, from.end());
    pairing.later_left.insert(pairing.later_left.end(), to.begin() + count, to.end());
}

void pair_in_order(std::span<const std::size_t> from, std::span<const std::size_t> to, Pairing& pairing)
{
    pair_first(from, to, std::min(from.size(), to.size()), pairing);
}

std::pair<int, int> day_position(const TrainRecord& record)
{
    return {minutes_of_day(record.pass_departure_time).value_or(kMinutesPerDay),
            minutes_of_day(record.pass_arrival_time).value_or(kMinutesPerDay)};
}

// Very many trains under one number: paired in the order of their times.
void pair_in_time_order(const Records& earlier, const Records& later, std::span<const std::size_t> from,
                        std::span<const std::size_t> to, Pairing& pairing)
{
    const auto by_time = [](const Records& records, std::span<const std::size_t> group) {
        Indexes sorted(group.begin(), group.end());
        std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
            return day_position(records[a]) < day_position(records[b]);
        });
        return sorted;
    };
    pair_in_order(by_time(earlier, from), by_time(later, to), pairing);
}

// Walks both sorted lists group by group, a group being the records whose key compares equal.
template <typename Compare, typename OnGroups>
void walk_groups(const Records& earlier, const Indexes& from, const Records& later, const Indexes& to, Compare compare,
                 OnGroups on_groups)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < from.size() || j < to.size()) {
        int order = 0;
        if (i == from.size())
            order = 1;
        else if (j == to.size())
            order = -1;
        else
            order = compare(earlier[from[i]], later[to[j]]);
        const TrainRecord& key = order <= 0 ? earlier[from[i]] : later[to[j]];
        std::size_t i_end = i;
        while (order <= 0 && i_end < from.size() && compare(earlier[from[i_end]], key) == 0)
            ++i_end;
        std::size_t j_end = j;
        while (order >= 0 && j_end < to.size() && compare(later[to[j_end]], key) == 0)
            ++j_end;
        on_groups(std::span<const std::size_t>(from).subspan(i, i_end - i),
                  std::span<const std::size_t>(to).subspan(j, j_end - j));
        i = i_end;
        j = j_end;
    }
}

int compare_numbers(const TrainRecord& a, const TrainRecord& b)
{
    return compare_code_points(a.train_no, b.train_no);
}

int compare_routes(const TrainRecord& a, const TrainRecord& b)
{
    if (const int order = compare_code_points(a.start_station, b.start_station); order != 0)
        return order;
    if (const int order = compare_code_points(a.end_station, b.end_station); order != 0)
        return order;
    if (const int order = compare_times(a.pass_arrival_time, b.pass_arrival_time); order != 0)
        return order;
    return compare_times(a.pass_departure_time, b.pass_departure_time);
}

int compare_numbers_and_routes(const TrainRecord& a, const TrainRecord& b)
{
    const int order = compare_numbers(a, b);
    return order != 0 ? order : compare_routes(a, b);
}

// Trains of one number that may pair under `kept`, the nearest first. A number with very many trains pairs in time
// order, and only in the last step, so that no step costs quadratic time on a hostile list.
Pairing pair_by_number(const Records& earlier, const Records& later, Indexes from, Indexes to, Kept kept)
{
    sort_by(earlier, from, compare_numbers);
    sort_by(later, to, compare_numbers);
    Pairing pairing;
    walk_groups(earlier, from, later, to, compare_numbers,
                [&](std::span<const std::size_t> a, std::span<const std::size_t> b) {
                    if (a.size() * b.size() <= kMaxCandidatePairs)
                        pair_nearest(earlier, later, a, b, kept, pairing);
                    else if (kept == Kept::Nothing)
                        pair_in_time_order(earlier, later, a, b, pairing);
                    else
                        pair_first(a, b, 0, pairing);
                });
    return pairing;
}

// Trains equal under `key` pair one to one, in content order.
template <typename Key>
Pairing pair_equal(const Records& earlier, const Records& later, Indexes from, Indexes to, Key key)
{
    sort_by(earlier, from, key);
    sort_by(later, to, key);
    Pairing pairing;
    walk_groups(earlier, from, later, to, key,
                [&](std::span<const std::size_t> a, std::span<const std::size_t> b) { pair_in_order(a, b, pairing); });
    return pairing;
}

// One figure when every changed time moved by the same minutes, else each readable time's own.
std::string shift_of(const TrainRecord& from, const TrainRecord& to)
{
    std::vector<std::pair<std::string_view, std::optional<int>>> shifts;
    if (!same_time(from.pass_arrival_time, to.pass_arrival_time))
        shifts.emplace_back("到点", shift_between(from.pass_arrival_time, to.pass_arrival_time));
    if (!same_time(from.pass_departure_time, to.pass_departure_time))
        shifts.emplace_back("开点", shift_between(from.pass_departure_time, to.pass_departure_time));
    if (shifts.empty())
        return {};
    const auto& first = shifts.front().second;
    if (first && std::all_of(shifts.begin(), shifts.end(), [&](const auto& shift) { return shift.second == first; }))
        return shift_text(*first);
    std::string text;
    for (const auto& [label, minutes] : shifts) {
        if (!minutes)
            continue;
        text += text.empty() ? "" : "，";
        text.append(label).append(shift_text(*minutes));
    }
    return text;
}

// A train paired under its own number that is not unchanged.
void add_matched(const TrainRecord& from, const TrainRecord& to, ScheduleComparison& result)
{
    const ChangeKind kind = same_stations(from, to) ? ChangeKind::Retimed : ChangeKind::Rerouted;
    result.changes.push_back({kind, from, to, shift_of(from, to)});
}

bool listed_before(const TrainChange& a, const TrainChange& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (const int order = compare_code_points(a.train_no(), b.train_no()); order != 0)
        return order < 0;
    if (const int order = compare_records(a.earlier, b.earlier); order != 0)
        return order < 0;
    return compare_records(a.later, b.later) < 0;
}

} // namespace

std::string_view change_kind_name(ChangeKind kind)
{
    return kKindNames[static_cast<std::size_t>(kind)];
}

std::optional<ChangeKind> change_kind_named(std::string_view name)
{
    const auto found = std::find(kKindNames.begin(), kKindNames.end(), name);
    if (found == kKindNames.end())
        return std::nullopt;
    return static_cast<ChangeKind>(found - kKindNames.begin());
}

// Trains pair in steps, each over what the steps before left, so the likeliest reading of a change wins:
// 1. the same number, stations and times: unchanged;
// 2. the same number and the same stations or times: 改点 or 改始发终到, the nearest times first;
// 3. another number with the same stations and times: 改号, so a swapped or reused number reads as such;
// 4. the same number with other stations and times: 改始发终到;
// 5. the rest: 新增 and 停开.
// Every step pairs by content alone, in content order where it ties, so neither list's order shows in the result.
ScheduleComparison compare_schedules(const Records& earlier, const Records& later)
{
    ScheduleComparison result;
    const Pairing same =
        pair_equal(earlier, later, every_index(earlier), every_index(later), compare_numbers_and_routes);
    result.counts.unchanged = same.pairs.size();
    const Pairing near = pair_by_number(earlier, later, same.earlier_left, same.later_left, Kept::StationsOrTimes);
    const Pairing renumbered = pair_equal(earlier, later, near.earlier_left, near.later_left, compare_routes);
    const Pairing moved = pair_by_number(earlier, later, renumbered.earlier_left, renumbered.later_left, Kept::Nothing);
    for (const Pairing* step : {&near, &moved}) {
        for (const auto& [from, to] : step->pairs)
            add_matched(earlier[from], later[to], result);
    }
    for (const auto& [from, to] : renumbered.pairs)
        result.changes.push_back({ChangeKind::Renumbered, earlier[from], later[to], {}});
    for (const std::size_t from : moved.earlier_left)
        result.changes.push_back({ChangeKind::Stopped, earlier[from], {}, {}});
    for (const std::size_t to : moved.later_left)
        result.changes.push_back({ChangeKind::Added, {}, later[to], {}});
    std::sort(result.changes.begin(), result.changes.end(), listed_before);
    for (const TrainChange& change : result.changes)
        ++result.counts.changed[static_cast<std::size_t>(change.kind)];
    return result;
}

std::string counts_line(const ChangeCounts& counts)
{
    std::string line;
    for (std::size_t kind = 0; kind < kChangeKindCount; ++kind)
        line += std::string(kKindNames[kind]) + std::to_string(counts.changed[kind]) + "，";
    return line + "不变" + std::to_string(counts.unchanged);
}

std::optional<int> minutes_of_day(std::string_view time)
{
    const auto colon = time.find(':');
    if (colon == std::string_view::npos || colon < 1 || colon > 2 || time.size() != colon + 3)
        return std::nullopt;
    const auto digits = [](std::string_view text) {
        int value = 0;
        for (const char c : text) {
            if (c < '0' || c > '9')
                return -1;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const int hours = digits(time.substr(0, colon));
    const int minutes = digits(time.substr(colon + 1));
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return std::nullopt;
    return hours * 60 + minutes;
}

std::string shift_text(int minutes)
{
    if (minutes == 0)
        return "0";
    return (minutes > 0 ? std::string("+") : std::string("−")) + std::to_string(std::abs(minutes));
}

} // namespace ostrel
