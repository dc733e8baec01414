// SPDX-License-Identifier: MIT
#include "routes/call_order.h"

#include "compare/schedule_comparison.h"
#include "model/text_order.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <tuple>

namespace ostrel {

namespace {

constexpr int kDay = 24 * 60;

// A call with its times read: where it sits on the clock, and how long it stays.
struct Timed {
    const StationCall* call = nullptr;
    bool starts = false;
    bool ends = false;
    std::optional<int> arrival; // minutes of day; the start's arrival and the end's departure do not count
    std::optional<int> departure;
    int clock = 0; // the arrival, or the departure where there is none
    int dwell = 0;
};

// Where a call sits along the run, in minutes from the cut: from its arrival to its departure.
struct Slot {
    const Timed* timed = nullptr;
    int from = 0;
    int to = 0;
};

std::optional<Timed> timed(const StationCall& call, std::string_view start, std::string_view end)
{
    Timed t;
    t.call = &call;
    t.starts = call.station == start;
    t.ends = !t.starts && call.station == end;
    if (!t.starts)
        t.arrival = minutes_of_day(call.record.pass_arrival_time);
    if (!t.ends)
        t.departure = minutes_of_day(call.record.pass_departure_time);
    if (!t.arrival && !t.departure)
        return std::nullopt;
    t.clock = t.arrival.value_or(*t.departure);
    if (t.arrival && t.departure)
        t.dwell = (*t.departure - *t.arrival + kDay) % kDay;
    return t;
}

int after(int clock, int cut)
{
    return (clock - cut + kDay) % kDay;
}

// The clock time the run is taken to begin at.
int cut_of(const std::vector<Timed>& calls)
{
    for (const Timed& t : calls) {
        if (t.starts)
            return t.clock;
    }
    for (const Timed& end : calls) {
        if (!end.ends)
            continue;
        // The first call after the end's arrival, going round the clock, is the earliest of the run.
        int cut = end.clock;
        int best = kDay;
        for (const Timed& t : calls) {
            const int wait = after(t.clock, end.clock + 1);
            if (!t.ends && wait < best) {
                best = wait;
                cut = t.clock;
            }
        }
        return cut;
    }
    // Neither end read: the train is taken to be away during the longest gap between the times seen.
    std::vector<int> clocks;
    for (const Timed& t : calls)
        clocks.push_back(t.clock);
    std::sort(clocks.begin(), clocks.end());
    int cut = clocks.front();
    int widest = -1;
    for (std::size_t i = 0; i < clocks.size(); ++i) {
        const int previous = clocks[(i + clocks.size() - 1) % clocks.size()];
        const int gap = i == 0 ? clocks[0] + kDay - previous : clocks[i] - previous;
        if (gap > widest) {
            widest = gap;
            cut = clocks[i];
        }
    }
    return cut;
}

Slot slot(const Timed& t, int cut)
{
    const int from = after(t.clock, cut);
    return {&t, from, from + t.dwell};
}

// One reading of the run: the slots kept in order, and the calls it leaves out.
struct Reading {
    std::vector<Slot> kept;
    std::vector<const Timed*> unfit;
    std::vector<const Timed*> either_day;
};

bool slot_before(const Slot& a, const Slot& b)
{
    if (a.to != b.to)
        return a.to < b.to;
    if (a.from != b.from)
        return a.from < b.from;
    return code_point_less(a.timed->call->station, b.timed->call->station);
}

// The most calls that follow one another between `first` and `last` (earliest departure first picks a largest set).
void chain(std::vector<Slot> middle, int first, int last, Reading& reading)
{
    std::sort(middle.begin(), middle.end(), slot_before);
    int free_from = first;
    for (const Slot& s : middle) {
        if (s.from >= free_from && s.to <= last) {
            reading.kept.push_back(s);
            free_from = s.to;
        } else {
            reading.unfit.push_back(s.timed);
        }
    }
}

struct Ends {
    const Timed* start = nullptr;
    const Timed* end = nullptr;
};

Ends ends_of(const std::vector<Timed>& calls)
{
    Ends ends;
    for (const Timed& t : calls) {
        if (t.starts && !ends.start)
            ends.start = &t;
        if (t.ends && !ends.end)
            ends.end = &t;
    }
    return ends;
}

// Minutes from the cut to the end's arrival; a run that ends at its start's time of day lasts a day.
int end_offset(const Ends& ends, int cut)
{
    const int offset = after(ends.end->clock, cut);
    return offset == 0 && ends.start ? kDay : offset;
}

// One reading of the run: within one day (days 0), or with the end in the second day (days 1), where the calls
// earlier on the clock than the end's arrival could be in either day.
Reading read_run(const std::vector<Timed>& calls, int cut, int days)
{
    const Ends ends = ends_of(calls);
    const int last = ends.end ? end_offset(ends, cut) + days * kDay : std::numeric_limits<int>::max();
    Reading reading;
    std::vector<Slot> middle;
    for (const Timed& t : calls) {
        if (&t == ends.start || &t == ends.end)
            continue;
        const Slot s = slot(t, cut);
        if (days > 0 && s.from <= last - days * kDay)
            reading.either_day.push_back(&t);
        else
            middle.push_back(s);
    }
    if (ends.start)
        reading.kept.push_back(slot(*ends.start, cut));
    chain(std::move(middle), ends.start ? 0 : std::numeric_limits<int>::min(), last, reading);
    if (ends.end)
        reading.kept.push_back({ends.end, last, last});
    return reading;
}

Reading best_reading(const std::vector<Timed>& calls, int cut)
{
    Reading one_day = read_run(calls, cut, 0);
    const Ends ends = ends_of(calls);
    if (one_day.unfit.empty() || !ends.start || !ends.end)
        return one_day;
    Reading two_days = read_run(calls, cut, 1);
    return two_days.kept.size() > one_day.kept.size() ? two_days : one_day;
}

std::optional<int> at(const std::optional<int>& time, int cut, int offset)
{
    if (!time)
        return std::nullopt;
    return cut + offset;
}

RouteStop stop_of(const Slot& s, int cut)
{
    const Timed& t = *s.timed;
    const TrainRecord& record = t.call->record;
    return {t.call->station,
            record.train_no,
            record.pass_arrival_time,
            record.pass_departure_time,
            at(t.arrival, cut, s.from),
            at(t.departure, cut, s.to)};
}

std::string stations(std::vector<const Timed*> calls)
{
    std::sort(calls.begin(), calls.end(),
              [](const Timed* a, const Timed* b) { return code_point_less(a->call->station, b->call->station); });
    std::string text;
    for (const Timed* t : calls)
        text += (text.empty() ? "" : "、") + t->call->station;
    return text;
}

void report(std::string_view label, const std::vector<const Timed*>& calls, std::string_view what,
            PlacedCalls& placed)
{
    if (calls.empty())
        return;
    placed.problems.push_back(std::string(label) + "：" + stations(calls) + std::string(what));
    for (const Timed* t : calls) {
        const TrainRecord& record = t->call->record;
        placed.unplaced.push_back(
            {t->call->station, record.train_no, record.pass_arrival_time, record.pass_departure_time, {}, {}});
    }
}

void sort_unplaced(std::vector<RouteStop>& stops)
{
    std::sort(stops.begin(), stops.end(), [](const RouteStop& a, const RouteStop& b) {
        if (a.station != b.station)
            return code_point_less(a.station, b.station);
        return std::tie(a.arrival, a.departure, a.train_no) < std::tie(b.arrival, b.departure, b.train_no);
    });
}

} // namespace

PlacedCalls place_calls(std::string_view label, std::span<const StationCall* const> calls, std::string_view start,
                        std::string_view end)
{
    PlacedCalls placed;
    std::vector<Timed> readable;
    std::vector<Timed> unreadable;
    for (const StationCall* call : calls) {
        auto t = timed(*call, start, end);
        if (t)
            readable.push_back(*t);
        else
            unreadable.emplace_back().call = call;
    }
    std::vector<const Timed*> no_time;
    for (const Timed& t : unreadable)
        no_time.push_back(&t);
    report(label, no_time, "的页面上没有可读的时刻", placed);
    if (readable.empty())
        return placed;
    const int cut = cut_of(readable);
    const Reading reading = best_reading(readable, cut);
    for (const Slot& s : reading.kept)
        placed.stops.push_back(stop_of(s, cut));
    report(label, reading.unfit, "的时刻无法与其他车站排成一个顺序", placed);
    report(label, reading.either_day, "的时刻在运行的第一天还是第二天无法确定（全程超过24小时）", placed);
    sort_unplaced(placed.unplaced);
    return placed;
}

} // namespace ostrel
