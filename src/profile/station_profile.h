// SPDX-License-Identifier: MIT
#pragma once

#include "model/train_record.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Classes by the train number's letter, in the order the chart stacks them from the bottom.
enum class TrainClass { HighSpeed, Multiple, Intercity, Express, Other };
inline constexpr std::size_t kTrainClassCount = 5;

// How a train meets the station, as the list's type column says.
enum class CallKind { Starting, Ending, Passing };
inline constexpr std::size_t kCallKindCount = 3;

inline constexpr int kHours = 24;
inline constexpr int kDayMinutes = 24 * 60;

// "G 高铁", "D 动车", "C 城际", "Z/T/K 直特快", "其他".
std::string_view train_class_name(TrainClass train_class);
// "始发", "终到", "过路".
std::string_view call_kind_name(CallKind kind);

// G, D and C by their letter; Z, T and K together; a number with no letter or another letter is Other.
TrainClass train_class(std::string_view train_no);
CallKind call_kind(std::string_view train_type);

// The minute of the day a train counts at: its departure here, or its arrival where it ends here. When that time is
// missing or unreadable the other one stands in; nothing when both are.
std::optional<int> counting_minute(const TrainRecord& record);

// A train named with the minute it counts at.
struct TimedTrain {
    std::string train_no;
    int minute = 0;

    bool operator==(const TimedTrain&) const = default;
};

struct ClassEnds {
    std::optional<TimedTrain> first;
    std::optional<TimedTrain> last;

    bool operator==(const ClassEnds&) const = default;
};

// The longest wait between two trains in a row; the wait from the day's last train to its first one counts too.
struct TrainGap {
    TimedTrain from;
    TimedTrain to;
    int minutes = 0;
    bool across_midnight = false;

    bool operator==(const TrainGap&) const = default;
};

// One list of trains seen as a day: the trains counted in each hour, by class and by kind, and the figures.
// A train with neither time readable counts in the total and in `untimed`, in no hour and in no figure.
struct StationProfile {
    std::array<std::array<int, kTrainClassCount>, kHours> by_class{};
    std::array<std::array<int, kCallKindCount>, kHours> by_kind{};
    std::array<ClassEnds, kTrainClassCount> ends{};
    // The earliest of the hours with the most trains, and its trains in time order; none for a day with no train.
    std::optional<int> busiest_hour;
    std::vector<std::string> busiest_trains;
    // None with fewer than two timed trains.
    std::optional<TrainGap> longest_gap;
    std::vector<std::string> untimed;
    std::size_t total = 0;

    int hour_total(int hour) const;
    int most_in_an_hour() const;
};

// Ties are settled by train number in code-point order, so the figures do not depend on the list's order.
StationProfile station_profile(const std::vector<TrainRecord>& records);

} // namespace ostrel
