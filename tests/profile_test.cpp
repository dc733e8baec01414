// SPDX-License-Identifier: MIT
#include "profile/profile_export.h"
#include "profile/profile_figures.h"
#include "profile/station_profile.h"

#include "support/files.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace ostrel;

namespace {

TrainRecord train(std::string no, std::string type, std::string arrival, std::string departure)
{
    return {std::move(no), std::move(type), "甲", "乙", std::move(arrival), std::move(departure)};
}

TrainRecord passing(std::string no, std::string departure)
{
    return train(std::move(no), "过路车", "----", std::move(departure));
}

// The test's own reading of a list, kept apart from the code under test: the hour a train counts in, taken from the
// time text's digits; a class by the number's first letter.
std::optional<int> own_minute(const std::string& time)
{
    int hours = 0;
    int minutes = 0;
    char colon = 0;
    if (std::sscanf(time.c_str(), "%d%c%d", &hours, &colon, &minutes) != 3 || colon != ':' || hours > 23)
        return std::nullopt;
    return hours * 60 + minutes;
}

std::optional<int> own_counting_minute(const TrainRecord& record)
{
    const bool ends = record.train_type == "终到车";
    const auto own = own_minute(ends ? record.pass_arrival_time : record.pass_departure_time);
    return own ? own : own_minute(ends ? record.pass_departure_time : record.pass_arrival_time);
}

std::size_t own_class(const std::string& no)
{
    const std::string letters = "GDCZTK";
    const auto at = no.empty() ? std::string::npos : letters.find(no[0]);
    return at == std::string::npos ? 4 : std::min<std::size_t>(at, 3);
}

// A station of every class, kind and odd time, in no order.
std::vector<TrainRecord> generated_station(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    const std::vector<std::string> prefixes = {"G", "D", "C", "Z", "T", "K", "", "Y", "S"};
    const std::vector<std::string> types = {"始发车", "终到车", "过路车"};
    const auto time = [&random] {
        const int pick = static_cast<int>(random() % 20);
        if (pick == 0)
            return std::string("----");
        if (pick == 1)
            return std::string("00:00");
        if (pick == 2)
            return std::string("23:59");
        const int minute = static_cast<int>(random() % kDayMinutes);
        char text[8];
        std::snprintf(text, sizeof text, pick == 3 ? "%d:%02d" : "%02d:%02d", minute / 60, minute % 60);
        return std::string(text);
    };
    std::vector<TrainRecord> records;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& prefix = prefixes[random() % prefixes.size()];
        records.push_back(train(prefix + std::to_string(random() % 9000 + 1), types[random() % 3], time(), time()));
    }
    return records;
}

} // namespace

TEST(StationProfile, HourlyCountsAndFiguresMatchAnIndependentCount)
{
    const std::vector<TrainRecord> records = generated_station(3000, 7);
    const StationProfile profile = station_profile(records);

    std::array<std::array<int, kTrainClassCount>, kHours> by_class{};
    std::array<std::array<int, kCallKindCount>, kHours> by_kind{};
    std::vector<std::pair<int, std::string>> timed;
    std::size_t untimed = 0;
    for (const TrainRecord& record : records) {
        const auto minute = own_counting_minute(record);
        if (!minute) {
            ++untimed;
            continue;
        }
        ++by_class[*minute / 60][own_class(record.train_no)];
        const std::size_t kind = record.train_type == "始发车" ? 0 : record.train_type == "终到车" ? 1 : 2;
        ++by_kind[*minute / 60][kind];
        timed.emplace_back(*minute, record.train_no);
    }
    EXPECT_EQ(profile.by_class, by_class);
    EXPECT_EQ(profile.by_kind, by_kind);
    EXPECT_EQ(profile.total, records.size());
    EXPECT_EQ(profile.untimed.size(), untimed);
    ASSERT_GT(untimed, 0u);

    // Byte order is code-point order on UTF-8, and every number here is ASCII.
    std::sort(timed.begin(), timed.end());
    for (std::size_t c = 0; c < kTrainClassCount; ++c) {
        std::vector<std::pair<int, std::string>> of_class;
        std::copy_if(timed.begin(), timed.end(), std::back_inserter(of_class),
                     [c](const auto& t) { return own_class(t.second) == c; });
        ASSERT_FALSE(of_class.empty());
        EXPECT_EQ(profile.ends[c].first, (TimedTrain{of_class.front().second, of_class.front().first}));
        EXPECT_EQ(profile.ends[c].last, (TimedTrain{of_class.back().second, of_class.back().first}));
    }
    std::map<int, int> per_hour;
    for (const auto& t : timed)
        ++per_hour[t.first / 60];
    const auto busiest = std::max_element(per_hour.begin(), per_hour.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(profile.busiest_hour, busiest->first);
    EXPECT_EQ(profile.busiest_trains.size(), std::size_t(busiest->second));
    int longest = 0;
    for (std::size_t i = 0; i < timed.size(); ++i)
        longest = std::max(longest, (timed[(i + 1) % timed.size()].first - timed[i].first + kDayMinutes) % kDayMinutes);
    ASSERT_TRUE(profile.longest_gap);
    EXPECT_EQ(profile.longest_gap->minutes, longest);

    // The same trains in another order make the same profile.
    std::vector<TrainRecord> shuffled = records;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    const StationProfile again = station_profile(shuffled);
    EXPECT_EQ(again.ends, profile.ends);
    EXPECT_EQ(again.busiest_trains, profile.busiest_trains);
    EXPECT_EQ(again.longest_gap, profile.longest_gap);
    EXPECT_EQ(again.untimed, profile.untimed);
}

struct ProfileCase {
    const char* name;
    std::vector<TrainRecord> records;
    std::map<int, int> hours; // hour → trains, every other hour empty
    std::optional<int> busiest_hour;
    std::optional<TrainGap> gap;
    std::vector<std::string> untimed = {};
};

TEST(StationProfile, Cases)
{
    const std::vector<ProfileCase> cases = {
        {"midnight: 00:00 counts in hour 0 and 23:59 in hour 23, a minute apart across midnight",
         {passing("G1", "05:00"), passing("D2", "12:00"), passing("K3", "20:00"), passing("K4", "00:00"),
          passing("T5", "23:59")},
         {{0, 1}, {5, 1}, {12, 1}, {20, 1}, {23, 1}},
         0,
         TrainGap{{"D2", 720}, {"K3", 1200}, 480, false}},
        {"the gap across midnight when it is the longest",
         {passing("G1", "05:00"), passing("D2", "12:00"), passing("K3", "20:00")},
         {{5, 1}, {12, 1}, {20, 1}},
         5,
         TrainGap{{"K3", 1200}, {"G1", 300}, 540, true}},
        {"an ending train by its arrival, a starting one by its departure, the other time when one is missing",
         {train("G1", "终到车", "07:10", "----"), train("G2", "始发车", "----", "09:30"),
          train("G3", "过路车", "10:05", "----"), train("G4", "终到车", "----", "11:00"),
          train("G5", "终到车", "06:50", "08:10")},
         {{6, 1}, {7, 1}, {9, 1}, {10, 1}, {11, 1}},
         6,
         TrainGap{{"G4", 660}, {"G5", 410}, 1190, true}},
        {"both times missing: in the total and in no hour",
         {passing("G1", "08:00"), train("Z9", "过路车", "----", "----"), train("C3", "始发车", "", "待定"),
          passing("G2", "08:30")},
         {{8, 2}},
         8,
         TrainGap{{"G2", 510}, {"G1", 480}, 1410, true},
         {"C3", "Z9"}},
        {"one train: the busiest hour, no gap", {passing("K7", "13:45")}, {{13, 1}}, 13, std::nullopt},
        {"no trains", {}, {}, std::nullopt, std::nullopt},
        {"only trains with no time", {train("K1", "过路车", "----", "----")}, {}, std::nullopt, std::nullopt, {"K1"}},
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StationProfile profile = station_profile(c.records);
        for (int hour = 0; hour < kHours; ++hour)
            EXPECT_EQ(profile.hour_total(hour), c.hours.contains(hour) ? c.hours.at(hour) : 0) << hour;
        EXPECT_EQ(profile.busiest_hour, c.busiest_hour);
        EXPECT_EQ(profile.longest_gap, c.gap);
        EXPECT_EQ(profile.untimed, c.untimed);
        EXPECT_EQ(profile.total, c.records.size());
    }
}

TEST(StationProfile, ClassesByTheNumbersLetter)
{
    const std::vector<std::pair<std::string, TrainClass>> cases = {
        {"G101", TrainClass::HighSpeed}, {"D3", TrainClass::Multiple},  {"C2001", TrainClass::Intercity},
        {"Z1", TrainClass::Express},     {"T9", TrainClass::Express},   {"K1234", TrainClass::Express},
        {"1461", TrainClass::Other},     {"Y501", TrainClass::Other},   {"", TrainClass::Other},
        {"g1", TrainClass::Other},       {"Ｇ1", TrainClass::Other},
    };
    for (const auto& [no, expected] : cases)
        EXPECT_EQ(train_class(no), expected) << no;
}

TEST(StationProfile, FiguresNameTheirTrains)
{
    const StationProfile profile = station_profile({passing("G1", "06:05"), passing("G9", "22:40"),
                                                    passing("K3", "06:30"), train("Z9", "过路车", "----", "----")});
    const std::vector<ProfileFigure> expected = {
        {"G 高铁", "首班 G1 06:05，末班 G9 22:40"},
        {"D 动车", "无"},
        {"C 城际", "无"},
        {"Z/T/K 直特快", "首班 K3 06:30，末班 K3 06:30"},
        {"其他", "无"},
        {"最繁忙", "06时（06:00–06:59），2趟：G1、K3"},
        {"最长间隔", "16小时10分，K3 06:30 → G9 22:40"},
        {"无时刻", "1趟，不计入各时段：Z9"},
    };
    EXPECT_EQ(profile_figures(profile), expected);
    EXPECT_EQ(profile_figures(station_profile({passing("G1", "23:30"), passing("G2", "00:10")}))[6].text,
              "23小时20分，G2 00:10 → G1 23:30");
    EXPECT_EQ(profile_figures(station_profile({passing("G1", "06:00"), passing("G2", "05:10")}))[6].text,
              "23小时10分，G1 06:00 → G2 05:10（跨午夜）");
}
