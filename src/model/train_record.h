// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ostrel {

// One train at the queried station. Texts are UTF-8, trimmed, as the page shows them.
struct TrainRecord {
    std::string train_no;
    std::string train_type;
    std::string start_station;
    std::string end_station;
    std::string pass_arrival_time;
    std::string pass_departure_time;

    bool operator==(const TrainRecord&) const = default;
};

inline constexpr std::string_view kStartingTrain = "始发车";
inline constexpr std::string_view kEndingTrain = "终到车";
inline constexpr std::string_view kPassingTrain = "过路车";

inline constexpr int kColumnCount = 6;

// Headings of the table view; the fourth reads "经到站" on screen.
inline constexpr std::array<std::string_view, kColumnCount> view_columns = {"车次",   "列车属性", "始发站",
                                                                            "经到站", "到点",     "开点"};
// Column names of the duplicate check and of the exported sheet's heading row.
inline constexpr std::array<std::string_view, kColumnCount> record_columns = {"车次",   "列车属性", "始发站",
                                                                              "终到站", "到点",     "开点"};

// The record's six texts in column order.
std::array<std::string_view, kColumnCount> fields(const TrainRecord& record);

} // namespace ostrel
