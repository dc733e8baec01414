// SPDX-License-Identifier: MIT
#include "routes/call_order.h"

#include "compare/schedule_comparison.h"
#include "model/text_order.h"
#include "routes/day_readings.h"
#include "routes/station_order.h"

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
    std::string_view arrival_text; // as the page writes it; "----" for the half a returning train's row does not show
    std::string_view departure_text;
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

Timed timed_as(const StationCall& call, bool starts, bool ends)
{
    Timed t;
    t.call = &call;
    t.arrival_text = call.record.pass_arrival_time;
    t.departure_text = call.record.pass_departure_time;
    t.starts = starts;
    t.ends = ends;
    if (!t.starts)
        t.arrival = minutes_of_day(t.arrival_text);
    if (!t.ends)
        t.departure = minutes_of_day(t.departure_text);
    t.clock = t.arrival.value_or(t.departure.value_or(0));
    if (t.arrival && t.departure)
        t.dwell = (*t.departure - *t.arrival + kDay) % kDay;
    return t;
}

// A call with its times read; two for a train that returns to where it started and whose page shows that station
// once with both times (the departure starts the run, the arrival ends it); none without a readable time.
std::vector<Timed> timed(const StationCall& call, std::string_view start, std::string_view end)
{
    std::vector<Timed> found;
    if (call.station == start && call.station == end) {
        Timed leaves = timed_as(call, true, false);
        Timed returns = timed_as(call, false, true);
        if (leaves.departure && returns.arrival) {
            leaves.arrival_text = kNoTime;
            returns.departure_text = kNoTime;
        }
        for (Timed* t : {&leaves, &returns}) {
            if (t->departure || t->arrival)
                found.push_back(*t);
        }
        return found;
    }
    Timed t = timed_as(call, call.station == start, call.station != start && call.station == end);
    if (t.arrival || t.departure)
        found.push_back(t);
    return found;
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
    std::vector<const Timed*> unsure_day;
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

std::vector<const Timed*> middle_of(const std::vector<Timed>& calls, const Ends& ends)
{
    std::vector<const Timed*> middle;
    for (const Timed& t : calls) {
        if (&t != ends.start && &t != ends.end)
            middle.push_back(&t);
    }
    return middle;
}

// The reading within one day.
Reading read_day(const std::vector<Timed>& calls, int cut)
{
    const Ends ends = ends_of(calls);
    const int last = ends.end ? end_offset(ends, cut) : std::numeric_limits<int>::max();
    Reading reading;
    std::vector<Slot> middle;
    for (const Timed* t : middle_of(calls, ends))
        middle.push_back(slot(*t, cut));
    if (ends.start)
        reading.kept.push_back(slot(*ends.start, cut));
    chain(std::move(middle), ends.start ? 0 : std::numeric_limits<int>::min(), last, reading);
    if (ends.end)
        reading.kept.push_back({ends.end, last, last});
    return reading;
}

// A run over a day shows itself by a call leaving later in the day than the end arrives.
bool past_a_day(const std::vector<Timed>& calls, int cut)
{
    const Ends ends = ends_of(calls);
    if (!ends.start || !ends.end)
        return false;
    const int last = end_offset(ends, cut);
    const auto middle = middle_of(calls, ends);
    return std::any_of(middle.begin(), middle.end(), [&](const Timed* t) { return slot(*t, cut).to > last; });
}

// Every reading of a run over a day: the start, the calls and the end whose time all readings share (in order),
// and those they place differently, named.
Reading read_days(const std::vector<Timed>& calls, int cut, const StationOrder* order)
{
    const Ends ends = ends_of(calls);
    const std::vector<const Timed*> middle = middle_of(calls, ends);
    std::vector<DayCall> timed_calls;
    std::vector<std::string_view> stations;
    for (const Timed* t : middle) {
        timed_calls.push_back({after(t->clock, cut), t->dwell});
        stations.push_back(t->call->station);
    }
    const int end_from = after(ends.end->clock, cut);
    DayReadings readings;
    if (order && !order->empty())
        readings = day_readings(timed_calls, end_from,
                                order->before(ends.start->call->station, ends.end->call->station, stations));
    if (!readings.any())
        readings = day_readings(timed_calls, end_from, {});
    Reading reading;
    reading.kept.push_back(slot(*ends.start, cut));
    for (std::size_t i = 0; i < middle.size(); ++i) {
        if (readings.from[i].size() == 1) {
            const int from = *readings.from[i].begin();
            reading.kept.push_back({middle[i], from, from + middle[i]->dwell});
        } else {
            reading.unsure_day.push_back(middle[i]);
        }
    }
    if (readings.end.size() == 1)
        reading.kept.push_back({ends.end, *readings.end.begin(), *readings.end.begin()});
    else
        reading.unsure_day.push_back(ends.end);
    std::sort(reading.kept.begin(), reading.kept.end(), slot_before);
    return reading;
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
            std::string(t.arrival_text),
            std::string(t.departure_text),
            at(t.arrival, cut, s.from),
            at(t.departure, cut, s.to)};
}

// The calls in code-point order of station, each once: a returning train's one row may be both ends of a run.
std::vector<const Timed*> each_call_once(std::vector<const Timed*> calls)
{
    std::sort(calls.begin(), calls.end(), [](const Timed* a, const Timed* b) {
        if (a->call->station != b->call->station)
            return code_point_less(a->call->station, b->call->station);
        return std::less<const StationCall*>()(a->call, b->call);
    });
    calls.erase(
        std::unique(calls.begin(), calls.end(), [](const Timed* a, const Timed* b) { return a->call == b->call; }),
        calls.end());
    return calls;
}

void report(std::string_view label, const std::vector<const Timed*>& left_out, std::string_view what,
            PlacedCalls& placed)
{
    if (left_out.empty())
        return;
    std::string text;
    for (const Timed* t : each_call_once(left_out)) {
        text += (text.empty() ? "" : "、") + t->call->station;
        const TrainRecord& record = t->call->record;
        placed.unplaced.push_back(
            {t->call->station, record.train_no, record.pass_arrival_time, record.pass_departure_time, {}, {}});
    }
    placed.problems.push_back(std::string(label) + "：" + text + std::string(what));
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
                        std::string_view end, const StationOrder* order)
{
    PlacedCalls placed;
    std::vector<Timed> readable;
    std::vector<Timed> unreadable;
    for (const StationCall* call : calls) {
        std::vector<Timed> t = timed(*call, start, end);
        if (t.empty())
            unreadable.emplace_back().call = call;
        readable.insert(readable.end(), t.begin(), t.end());
    }
    std::vector<const Timed*> no_time;
    for (const Timed& t : unreadable)
        no_time.push_back(&t);
    report(label, no_time, "的页面上没有可读的时刻", placed);
    if (readable.empty()) {
        sort_unplaced(placed.unplaced);
        return placed;
    }
    const int cut = cut_of(readable);
    const Reading reading = past_a_day(readable, cut) ? read_days(readable, cut, order) : read_day(readable, cut);
    for (const Slot& s : reading.kept)
        placed.stops.push_back(stop_of(s, cut));
    report(label, reading.unfit, "的时刻无法与其他车站排成一个顺序", placed);
    report(label, reading.unsure_day, "的时刻在运行的第几天无法确定（全程超过24小时）", placed);
    sort_unplaced(placed.unplaced);
    return placed;
}

} // namespace ostrel
