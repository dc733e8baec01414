// SPDX-License-Identifier: MIT
// The route builder on calls drawn from a few stations, numbers and times, so that runs cross, repeat, return to
// their start and last for days. It must keep what route_book.h and route.h promise: the same routes whatever the
// calls' order; every number in exactly one route; every call in its route or named as left out; stops in time
// order, their minutes matching their texts.

#include "compare/schedule_comparison.h"
#include "routes/route_book.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <set>
#include <string>
#include <vector>

namespace {

using ostrel::Route;
using ostrel::RouteStop;
using ostrel::StationCall;

// A failed check prints its message and aborts, and the abort is what makes the fuzzer record the
// input as a finding.
void require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "routes_fuzzer: %s\n", what);
    std::abort();
}

// Calls, starts and ends are all drawn from these few names, so a train often repeats a station or
// ends where it started.
constexpr std::array<const char*, 8> kStations = {"北京西", "石家庄", "郑州东", "武汉",
                                                  "长沙南", "广州南", "海口东", "某站"};
constexpr std::array<const char*, 5> kNumbers = {"G1", "G2", "K1234", "K1235", "Z21"};

// About eight draws in ten give a valid clock time, the rest "----" or up to six arbitrary bytes.
// Once the input is used up the provider returns the range's lowest value, so every further time
// is "----".
std::string time_text(FuzzedDataProvider& data)
{
    switch (data.ConsumeIntegralInRange(0, 9)) {
    case 0:
        return "----";
    case 1:
        return data.ConsumeRandomLengthString(6);
    default: {
        // From 0 to 1439, so 605 becomes "10:05" and the last minute of the day "23:59".
        const int minutes = data.ConsumeIntegralInRange(0, 24 * 60 - 1);
        char text[16]; // room for any two ints, so no truncation is warned of
        std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
        return text;
    }
    }
}

std::vector<StationCall> calls_of(FuzzedDataProvider& data)
{
    std::vector<StationCall> calls;
    const int count = data.ConsumeIntegralInRange(0, 24);
    // Without the check for remaining bytes, a short input would be padded with identical calls
    // made of each array's first entry.
    for (int i = 0; i < count && data.remaining_bytes() > 0; ++i) {
        StationCall call;
        call.station = data.PickValueInArray(kStations);
        call.record.train_no = data.PickValueInArray(kNumbers);
        call.record.start_station = data.PickValueInArray(kStations);
        call.record.end_station = data.PickValueInArray(kStations);
        call.record.pass_arrival_time = time_text(data);
        call.record.pass_departure_time = time_text(data);
        calls.push_back(std::move(call));
    }
    return calls;
}

// Compares station and time texts only. The train number is left to the caller, which searches the
// route found under that number.
bool same_call(const RouteStop& stop, const StationCall& call)
{
    const auto& r = call.record;
    if (stop.station != call.station)
        return false;
    // A train returning to its start shows that station's one row as two stops, each with one of its times.
    return (stop.arrival == r.pass_arrival_time && stop.departure == r.pass_departure_time) ||
           (stop.arrival == ostrel::kNoTime && stop.departure == r.pass_departure_time) ||
           (stop.arrival == r.pass_arrival_time && stop.departure == ostrel::kNoTime);
}

// Minutes run on past midnight while the text stays a clock time: 1505 matches "01:05", since 1505
// % 1440 is 65. A time without minutes has nothing to compare.
void check_minutes(const std::string& text, const std::optional<int>& at)
{
    if (!at)
        return;
    const auto clock = ostrel::minutes_of_day(text);
    require(clock.has_value() && *at >= 0 && *at % (24 * 60) == *clock, "a stop's minutes differ from its text");
}

void check_route(const Route& route)
{
    // Carried from stop to stop, so each time is compared with the latest one before it, even when
    // a stop lacks an arrival or a departure.
    std::optional<int> last;
    for (const RouteStop& stop : route.stops) {
        check_minutes(stop.arrival, stop.arrival_at);
        check_minutes(stop.departure, stop.departure_at);
        require(stop.arrival_at || stop.departure_at, "a stop placed without a time");
        for (const auto& at : {stop.arrival_at, stop.departure_at}) {
            if (!at)
                continue;
            // Equal minutes pass, as for a stop whose arrival and departure are the same. Arriving
            // at 23:50 and leaving at 00:10 needs 1430 and then 1450; a plain 10 would fail here.
            require(!last || *last <= *at, "stops out of time order");
            last = at;
        }
    }
    for (const RouteStop& stop : route.unplaced) {
        require(!stop.arrival_at && !stop.departure_at, "a call left out with minutes");
        // The station's name anywhere in a problem's text is enough, so one problem can account
        // for several calls left out at that station.
        const bool named = std::any_of(route.problems.begin(), route.problems.end(),
                                       [&](const std::string& p) { return p.find(stop.station) != std::string::npos; });
        require(named, "a call left out without a problem naming it");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const std::vector<StationCall> calls = calls_of(data);
    std::vector<StationCall> shuffled = calls;
    // Reversing and then rotating changes neighbours as well as the starting point: A B C becomes
    // C B A, and rotated by one, B A C.
    std::reverse(shuffled.begin(), shuffled.end());
    // With no calls, size() - 1 would wrap around to a huge offset.
    if (!shuffled.empty())
        std::rotate(shuffled.begin(),
                    shuffled.begin() + data.ConsumeIntegralInRange<std::size_t>(0, shuffled.size() - 1),
                    shuffled.end());
    const ostrel::RouteBook book = ostrel::build_routes(calls);
    require(book.routes() == ostrel::build_routes(shuffled).routes(), "the routes depend on the calls' order");

    std::set<std::string> numbers;
    for (const StationCall& call : calls)
        numbers.insert(call.record.train_no);
    for (const std::string& number : numbers) {
        // A route can hold two numbers, so either field counts; a route holding both is counted
        // once for each number's own check.
        const auto holding = std::count_if(book.routes().begin(), book.routes().end(), [&](const Route& r) {
            return r.train_no == number || r.second_no == number;
        });
        // Every call's number is in the set, so this also ensures that find() gives no null
        // pointer to the loop over the calls below.
        require(holding == 1 && book.find(number) != nullptr, "a number not in exactly one route");
    }
    for (const Route& route : book.routes())
        check_route(route);
    for (const StationCall& call : calls) {
        const Route& route = *book.find(call.record.train_no);
        const auto in = [&](const std::vector<RouteStop>& stops) {
            return std::any_of(stops.begin(), stops.end(), [&](const RouteStop& s) { return same_call(s, call); });
        };
        // Only presence is asked for: two identical calls may be matched by the same stop.
        require(in(route.stops) || in(route.unplaced), "a call neither in its route nor named as left out");
    }
    return 0;
}
