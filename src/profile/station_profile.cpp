// SPDX-License-Identifier: MIT
#include "profile/station_profile.h"

#include "compare/schedule_comparison.h"
#include "model/text_order.h"

#include <algorithm>
#include <numeric>

namespace ostrel {

namespace {

// Turns a station's train records into counts per hour and the figures drawn from them.
// station_profile finds the minute each train counts at, tallies it by class and kind, and
// collects it here; trains without a usable time are set apart. The collected trains are then
// sorted, and the three find functions rely on that order. The train number is borrowed from the
// caller's records, which must stay in place until the profile is done.
struct Timed {
    int minute;
    TrainClass train_class;
    const std::string* train_no;
};

// Copies the number, so the finished profile does not depend on the records.
TimedTrain named(const Timed& timed)
{
    return {*timed.train_no, timed.minute};
}

// Going forwards, the first train met in a class is its earliest; going backwards, its latest. A
// class with one train gets it as both, and a class with none keeps both empty.
void find_class_ends(const std::vector<Timed>& in_time_order, StationProfile& profile)
{
    for (const Timed& timed : in_time_order) {
        ClassEnds& ends = profile.ends[static_cast<std::size_t>(timed.train_class)];
        if (!ends.first)
            ends.first = named(timed);
    }
    for (auto timed = in_time_order.rbegin(); timed != in_time_order.rend(); ++timed) {
        ClassEnds& ends = profile.ends[static_cast<std::size_t>(timed->train_class)];
        if (!ends.last)
            ends.last = named(*timed);
    }
}

void find_busiest_hour(const std::vector<Timed>& in_time_order, StationProfile& profile)
{
    const int most = profile.most_in_an_hour();
    if (most == 0)
        return;
    // The search ends because `most` is one of these totals; of equally busy hours the earliest
    // wins.
    int hour = 0;
    while (profile.hour_total(hour) != most)
        ++hour;
    profile.busiest_hour = hour;
    for (const Timed& timed : in_time_order) {
        if (timed.minute / 60 == hour)
            profile.busiest_trains.push_back(*timed.train_no);
    }
}

// Of equal gaps the earliest in the day wins; the one across midnight, which starts latest, only when it is longer.
void find_longest_gap(const std::vector<Timed>& in_time_order, StationProfile& profile)
{
    if (in_time_order.size() < 2)
        return;
    TrainGap longest;
    // Below any real gap, so that even two trains in the same minute, a gap of 0, replace it.
    longest.minutes = -1;
    for (std::size_t i = 1; i < in_time_order.size(); ++i) {
        const int gap = in_time_order[i].minute - in_time_order[i - 1].minute;
        if (gap > longest.minutes)
            longest = {named(in_time_order[i - 1]), named(in_time_order[i]), gap, false};
    }
    const Timed& last = in_time_order.back();
    const Timed& first = in_time_order.front();
    // The next day's first train is a day later: from 23:30 to 05:10 is 310 + 1440 - 1410 = 340
    // minutes. When all trains share one minute, this gap is the whole day and wins.
    if (const int gap = first.minute + kDayMinutes - last.minute; gap > longest.minutes)
        longest = {named(last), named(first), gap, true};
    profile.longest_gap = std::move(longest);
}

} // namespace

std::string_view train_class_name(TrainClass train_class)
{
    // Indexed by the enum's value, so the order must match TrainClass and the palette in
    // kClassColours.
    static constexpr std::array<std::string_view, kTrainClassCount> names = {"G 高铁", "D 动车", "C 城际",
                                                                             "Z/T/K 直特快", "其他"};
    return names[static_cast<std::size_t>(train_class)];
}

std::string_view call_kind_name(CallKind kind)
{
    static constexpr std::array<std::string_view, kCallKindCount> names = {"始发", "终到", "过路"};
    return names[static_cast<std::size_t>(kind)];
}

TrainClass train_class(std::string_view train_no)
{
    // Only the first letter decides, capitals only; an empty number or one that starts with a
    // digit falls to Other.
    switch (train_no.empty() ? '\0' : train_no.front()) {
    case 'G':
        return TrainClass::HighSpeed;
    case 'D':
        return TrainClass::Multiple;
    case 'C':
        return TrainClass::Intercity;
    case 'Z':
    case 'T':
    case 'K':
        return TrainClass::Express;
    default:
        return TrainClass::Other;
    }
}

CallKind call_kind(std::string_view train_type)
{
    if (train_type == kStartingTrain)
        return CallKind::Starting;
    if (train_type == kEndingTrain)
        return CallKind::Ending;
    // Any type that is neither of the two, an empty one included, counts as passing.
    return CallKind::Passing;
}

// A train ending here counts at its arrival, others at their departure. If that time does not
// parse, the other one is used; with neither, the train counts in no hour.
std::optional<int> counting_minute(const TrainRecord& record)
{
    const bool ends_here = call_kind(record.train_type) == CallKind::Ending;
    const std::string& own = ends_here ? record.pass_arrival_time : record.pass_departure_time;
    const std::string& other = ends_here ? record.pass_departure_time : record.pass_arrival_time;
    if (const std::optional<int> minute = minutes_of_day(own))
        return minute;
    return minutes_of_day(other);
}

int StationProfile::hour_total(int hour) const
{
    const auto& classes = by_class[static_cast<std::size_t>(hour)];
    // Each timed train is in exactly one class, so the classes add up to the hour's trains.
    return std::accumulate(classes.begin(), classes.end(), 0);
}

int StationProfile::most_in_an_hour() const
{
    int most = 0;
    for (int hour = 0; hour < kHours; ++hour)
        most = std::max(most, hour_total(hour));
    return most;
}

StationProfile station_profile(const std::vector<TrainRecord>& records)
{
    StationProfile profile;
    // Includes the untimed trains, so it can exceed the sum over the hours.
    profile.total = records.size();
    std::vector<Timed> timed;
    timed.reserve(records.size());
    for (const TrainRecord& record : records) {
        const std::optional<int> minute = counting_minute(record);
        if (!minute) {
            profile.untimed.push_back(record.train_no);
            continue;
        }
        const TrainClass of_class = train_class(record.train_no);
        // Minute 605 falls in hour 10; the index stays within the table as long as the minute is
        // below 1440.
        const auto hour = static_cast<std::size_t>(*minute / 60);
        ++profile.by_class[hour][static_cast<std::size_t>(of_class)];
        ++profile.by_kind[hour][static_cast<std::size_t>(call_kind(record.train_type))];
        timed.push_back({*minute, of_class, &record.train_no});
    }
    std::sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) {
        // Trains in the same minute go by number, so the figures do not depend on the order of the
        // records.
        return a.minute != b.minute ? a.minute < b.minute : code_point_less(*a.train_no, *b.train_no);
    });
    std::sort(profile.untimed.begin(), profile.untimed.end(),
              [](const std::string& a, const std::string& b) { return code_point_less(a, b); });
    find_class_ends(timed, profile);
    find_busiest_hour(timed, profile);
    find_longest_gap(timed, profile);
    return profile;
}

} // namespace ostrel
