// SPDX-License-Identifier: MIT
#include "compare/change_table.h"
#include "compare/schedule_comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace ostrel {
namespace {

// Checks compare_schedules against expected changes and counts, along with the table rows, the
// clock parser and the shift text. A table of named cases feeds two parameterized tests: one
// compares summary lines and totals, the other shuffles both lists and expects the same result.
// Random lists from a tiny vocabulary repeat the order check where ties and duplicates abound. The
// remaining tests cover many trains under one number, the twelve-column rows and the limits of a
// readable time. Records come from train(), which gives them one shared attribute, so no case
// differs by it.
TrainRecord train(std::string no, std::string start, std::string end, std::string arrival, std::string departure)
{
    return {std::move(no),  std::string(kPassingTrain), std::move(start),
            std::move(end), std::move(arrival),         std::move(departure)};
}

// "改号 K1>K2", "新增 >K3", "改点 G1>G1 +5": enough to tell every change apart in the table below.
std::vector<std::string> summary(const ScheduleComparison& comparison)
{
    std::vector<std::string> lines;
    for (const TrainChange& change : comparison.changes) {
        // The side a train is missing from has an empty train_no, which is why a new train reads
        // 新增 >K1 and a stopped one 停开 K1>.
        std::string line =
            std::string(change_kind_name(change.kind)) + " " + change.earlier.train_no + ">" + change.later.train_no;
        // New, stopped and renumbered trains have an empty shift, and so do trains whose changed
        // time cannot be read.
        if (!change.shift.empty())
            line += " " + change.shift;
        lines.push_back(line);
    }
    return lines;
}

// One row of the table: two lists and what comparing them must give. The name becomes part of the
// test's name, so it must be unique and made of letters and digits.
struct ComparisonCase {
    const char* name;
    std::vector<TrainRecord> earlier;
    std::vector<TrainRecord> later;
    // In the exact order compare_schedules lists them, since the vectors are compared element by
    // element.
    std::vector<std::string> changes;
    // Left empty, the text is not checked, though the totals still are.
    std::string counts;
};

// K2 runs K1's route backwards, so a case holding both cannot pair one with the other by route.
const TrainRecord k1 = train("K1", "北京", "上海", "08:00", "08:10");
const TrainRecord k2 = train("K2", "上海", "北京", "20:00", "20:05");

// The cases fix which match wins. The same number on the same route comes first, even retimed: K1
// moved to 09:00 stays K1, while K7, with K1's old route and times, is new. A number kept at the
// same times with another end station also beats a train on the old route. But when stations and
// times under G1 are both different, the G2 that has G1's old route and times is its renumbering,
// and the other G1 counts as new.
std::vector<ComparisonCase> comparison_cases()
{
    // Shifts take the shorter way round the clock: 23:58 to 00:03 is 3 − 1438 = −1435 minutes, and
    // adding 1440 gives +5. One figure is enough when both times move alike or only one moves; +3
    // and +5 are written out separately. Changes are ordered by kind, then by number as text, so
    // T10 precedes T9, and Ｇ (U+FF27) precedes 𠀀 (U+20000), which comparing UTF-16 units would
    // reverse. Renumbered trains sort by their later number.
    return {
        {"EmptyLists", {}, {}, {}, "新增0，停开0，改号0，改始发终到0，改点0，不变0"},
        {"IdenticalLists", {k1, k2}, {k2, k1}, {}, "新增0，停开0，改号0，改始发终到0，改点0，不变2"},
        {"AllNew", {}, {k1, k2}, {"新增 >K1", "新增 >K2"}, "新增2，停开0，改号0，改始发终到0，改点0，不变0"},
        {"AllStopped", {k2, k1}, {}, {"停开 K1>", "停开 K2>"}, "新增0，停开2，改号0，改始发终到0，改点0，不变0"},
        {"Renumbered",
         {k1, k2},
         {train("K1001", "北京", "上海", "08:00", "08:10"), k2},
         {"改号 K1>K1001"},
         "新增0，停开0，改号1，改始发终到0，改点0，不变1"},
        {"RenumberedAndRetimedIsNewAndStopped",
         {k1},
         {train("K1001", "北京", "上海", "08:00", "08:12")},
         {"新增 >K1001", "停开 K1>"},
         "新增1，停开1，改号0，改始发终到0，改点0，不变0"},
        {"EndStationChanged",
         {k1},
         {train("K1", "北京", "杭州", "08:00", "08:10")},
         {"改始发终到 K1>K1"},
         "新增0，停开0，改号0，改始发终到1，改点0，不变0"},
        {"StartStationAndTimesChanged",
         {k1},
         {train("K1", "北京西", "上海", "08:05", "08:15")},
         {"改始发终到 K1>K1 +5"},
         "新增0，停开0，改号0，改始发终到1，改点0，不变0"},
        {"Later", {k1}, {train("K1", "北京", "上海", "08:05", "08:15")}, {"改点 K1>K1 +5"}, ""},
        {"Earlier", {k1}, {train("K1", "北京", "上海", "07:48", "07:58")}, {"改点 K1>K1 −12"}, ""},
        {"OnlyDepartureMoved", {k1}, {train("K1", "北京", "上海", "08:00", "08:13")}, {"改点 K1>K1 +3"}, ""},
        {"TimesMovedApart", {k1}, {train("K1", "北京", "上海", "08:03", "08:15")}, {"改点 K1>K1 到点+3，开点+5"}, ""},
        {"AcrossMidnightForward",
         {train("Z9", "北京", "上海", "23:50", "23:58")},
         {train("Z9", "北京", "上海", "23:55", "00:03")},
         {"改点 Z9>Z9 +5"},
         ""},
        {"AcrossMidnightBackward",
         {train("Z9", "北京", "上海", "00:01", "00:03")},
         {train("Z9", "北京", "上海", "23:56", "23:58")},
         {"改点 Z9>Z9 −5"},
         ""},
        {"UnreadableTimeHasNoFigure",
         {train("G5", "本站", "上海", "----", "08:00")},
         {train("G5", "本站", "上海", "08:00", "08:00")},
         {"改点 G5>G5"},
         ""},
        {"DuplicatedNumberMatchedToNearestTimes",
         {train("G1", "北京", "上海", "08:00", "08:05"), train("G1", "北京", "上海", "20:00", "20:05")},
         {train("G1", "北京", "上海", "20:02", "20:07"), train("G1", "北京", "上海", "08:00", "08:05")},
         {"改点 G1>G1 +2"},
         "新增0，停开0，改号0，改始发终到0，改点1，不变1"},
        {"DuplicatedNumberOneGone",
         {train("G1", "北京", "上海", "08:00", "08:05"), train("G1", "北京", "上海", "20:00", "20:05")},
         {train("G1", "北京", "上海", "19:57", "20:02")},
         {"停开 G1>", "改点 G1>G1 −3"},
         "新增0，停开1，改号0，改始发终到0，改点1，不变0"},
        {"NumberMatchComesBeforeRoute",
         {k1},
         {train("K1", "北京", "上海", "09:00", "09:10"), train("K7", "北京", "上海", "08:00", "08:10")},
         {"新增 >K7", "改点 K1>K1 +60"},
         "新增1，停开0，改号0，改始发终到0，改点1，不变0"},
        {"SwappedNumbersAreTwoRenumberings",
         {train("G1", "甲", "乙", "08:00", "08:05"), train("G2", "丙", "丁", "09:00", "09:05")},
         {train("G2", "甲", "乙", "08:00", "08:05"), train("G1", "丙", "丁", "09:00", "09:05")},
         {"改号 G2>G1", "改号 G1>G2"},
         "新增0，停开0，改号2，改始发终到0，改点0，不变0"},
        {"ReusedNumberIsARenumberingAndANewTrain",
         {train("G1", "甲", "乙", "08:00", "08:05")},
         {train("G1", "丙", "丁", "15:00", "15:05"), train("G2", "甲", "乙", "08:00", "08:05")},
         {"新增 >G1", "改号 G1>G2"},
         "新增1，停开0，改号1，改始发终到0，改点0，不变0"},
        {"SameNumberWithOnlyOtherStationsComesBeforeRoute",
         {k1},
         {train("K1", "北京", "杭州", "08:00", "08:10"), train("K9", "北京", "上海", "08:00", "08:10")},
         {"新增 >K9", "改始发终到 K1>K1"},
         "新增1，停开0，改号0，改始发终到1，改点0，不变0"},
        {"LeadingZeroIsNoChange",
         {train("K1", "北京", "上海", "8:00", "8:10")},
         {k1},
         {},
         "新增0，停开0，改号0，改始发终到0，改点0，不变1"},
        {"LeadingZeroUnderAnotherNumberIsARenumbering",
         {train("K1", "北京", "上海", "8:00", "8:10")},
         {train("K1001", "北京", "上海", "08:00", "08:10")},
         {"改号 K1>K1001"},
         ""},
        {"LeadingZeroBesideAMovedTime",
         {train("K1", "北京", "上海", "8:00", "8:10")},
         {train("K1", "北京", "上海", "08:00", "08:15")},
         {"改点 K1>K1 +5"},
         ""},
        {"UnreadableTimesCompareAsText",
         {train("G5", "本站", "上海", "----", "8:00")},
         {train("G5", "本站", "上海", "--", "08:00")},
         {"改点 G5>G5"},
         ""},
        {"ListedByKindThenCodePoint",
         {train("T9", "甲", "乙", "01:00", "01:05"), train("T10", "甲", "乙", "02:00", "02:05"), k1},
         {train("T9", "甲", "乙", "01:01", "01:06"), train("T10", "甲", "乙", "02:01", "02:06"),
          train("𠀀1", "丙", "丁", "03:00", "03:00"), train("Ｇ1", "丙", "丁", "04:00", "04:00")},
         {"新增 >Ｇ1", "新增 >𠀀1", "停开 K1>", "改点 T10>T10 +1", "改点 T9>T9 +1"},
         "新增2，停开1，改号0，改始发终到0，改点2，不变0"},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ComparisonCase; a failing case is then printed by its name.
void PrintTo(const ComparisonCase& c, std::ostream* os)
{
    *os << c.name;
}

class Comparison : public ::testing::TestWithParam<ComparisonCase> {};

TEST_P(Comparison, ListsEveryChangeOnceAndCountsTheRest)
{
    const ComparisonCase& c = GetParam();
    const ScheduleComparison result = compare_schedules(c.earlier, c.later);
    EXPECT_EQ(summary(result), c.changes);
    if (!c.counts.empty()) {
        EXPECT_EQ(counts_line(result.counts), c.counts);
    }
    // Every train of either list is in exactly one category.
    const ChangeCounts& n = result.counts;
    // These four categories each use up one train from either list, while a stopped train is only
    // in the earlier and a new one only in the later. DuplicatedNumberOneGone gives 1 + 1 = 2
    // earlier trains and 1 + 0 = 1 later.
    const std::size_t matched =
        n.unchanged + n.of(ChangeKind::Renumbered) + n.of(ChangeKind::Rerouted) + n.of(ChangeKind::Retimed);
    EXPECT_EQ(matched + n.of(ChangeKind::Stopped), c.earlier.size());
    EXPECT_EQ(matched + n.of(ChangeKind::Added), c.later.size());
}

TEST_P(Comparison, DoesNotDependOnTheListsOrder)
{
    const ComparisonCase& c = GetParam();
    const ScheduleComparison expected = compare_schedules(c.earlier, c.later);
    // The fixed seed repeats the same shuffles on every run, so a failure can be reproduced.
    std::mt19937 random(20);
    for (int round = 0; round < 6; ++round) {
        std::vector<TrainRecord> earlier = c.earlier;
        std::vector<TrainRecord> later = c.later;
        std::shuffle(earlier.begin(), earlier.end(), random);
        std::shuffle(later.begin(), later.end(), random);
        const ScheduleComparison result = compare_schedules(earlier, later);
        // Compares the changes themselves rather than their summary lines, which leave out
        // stations and times.
        EXPECT_EQ(result.changes, expected.changes);
        EXPECT_EQ(result.counts, expected.counts);
    }
}

// Without the lambda GoogleTest would number the cases instead of naming them.
INSTANTIATE_TEST_SUITE_P(Cases, Comparison, ::testing::ValuesIn(comparison_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompareSchedules, RandomListsDoNotDependOnOrder)
{
    // Few numbers, stations and times, so that lists share and swap them in every way the steps meet.
    const char* numbers[] = {"G1", "G2", "G3"};
    const char* stations[] = {"甲", "乙", "丙"};
    // 8:00 and 08:00 are one time in two spellings and ---- is no time at all, so records that
    // differ only as text come up.
    const char* times[] = {"08:00", "8:00", "09:00", "----"};
    std::mt19937 random(27);
    // Taking the array by reference keeps its size for std::size; by value it would decay to a
    // pointer.
    const auto pick = [&](const auto& options) { return options[random() % std::size(options)]; };
    const auto list = [&] {
        // Zero to five trains, so empty lists and lists of unequal length come up too.
        std::vector<TrainRecord> records(random() % 6);
        // C++ leaves the order of the pick calls among the arguments open, so another compiler may
        // build other lists from this seed. The checks below therefore rest on no particular list.
        for (TrainRecord& record : records)
            record = train(pick(numbers), pick(stations), pick(stations), pick(times), pick(times));
        return records;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<TrainRecord> earlier = list();
        std::vector<TrainRecord> later = list();
        // Must come before the shuffles below, which reorder these lists in place.
        const ScheduleComparison expected = compare_schedules(earlier, later);
        const ChangeCounts& n = expected.counts;
        const std::size_t matched =
            n.unchanged + n.of(ChangeKind::Renumbered) + n.of(ChangeKind::Rerouted) + n.of(ChangeKind::Retimed);
        ASSERT_EQ(matched + n.of(ChangeKind::Stopped), earlier.size());
        ASSERT_EQ(matched + n.of(ChangeKind::Added), later.size());
        std::shuffle(earlier.begin(), earlier.end(), random);
        std::shuffle(later.begin(), later.end(), random);
        const ScheduleComparison result = compare_schedules(earlier, later);
        ASSERT_EQ(result.changes, expected.changes) << "round " << round;
        ASSERT_EQ(result.counts, expected.counts);
    }
}

TEST(CompareSchedules, DuplicatedIdenticalTrainsWithOneRetimed)
{
    // Three G1 alike; one later moves. Which of the identical earlier ones it pairs with cannot show.
    const TrainRecord g1 = train("G1", "北京", "上海", "08:00", "08:05");
    const ScheduleComparison result =
        compare_schedules({g1, g1, g1}, {g1, train("G1", "北京", "上海", "08:10", "08:15"), g1});
    EXPECT_EQ(summary(result), std::vector<std::string>{"改点 G1>G1 +10"});
    EXPECT_EQ(result.counts.unchanged, 2u);
}

TEST(CompareSchedules, ManyTrainsUnderOneNumberStayLinear)
{
    // A hostile list: one number for thousands of trains still pairs each by its time.
    std::vector<TrainRecord> earlier, later;
    for (int minute = 0; minute < 1440; ++minute) {
        // Pads both parts to two digits: minute 545 gives 545 / 60 = 9 and 545 % 60 = 5, hence
        // 09:05.
        const std::string time = (minute / 60 < 10 ? "0" : "") + std::to_string(minute / 60) + ":" +
                                 (minute % 60 < 10 ? "0" : "") + std::to_string(minute % 60);
        earlier.push_back(train("X", "甲", "乙", time, time));
        later.push_back(train("X", "甲", "乙", time, time));
    }
    // Drops the 23:59 train, so the earlier one at that time has no partner.
    later.pop_back();
    const ScheduleComparison result = compare_schedules(earlier, later);
    EXPECT_EQ(result.counts.unchanged, 1439u);
    EXPECT_EQ(summary(result), std::vector<std::string>{"停开 X>"});
    // None alike: each pairs with the one at its time all the same.
    for (TrainRecord& record : later)
        record.end_station = "丙";
    const ScheduleComparison moved = compare_schedules(earlier, later);
    // The counts would also hold if trains were paired with a neighbour one minute off; the loop
    // below is what ties each pair to its time.
    EXPECT_EQ(moved.counts.of(ChangeKind::Rerouted), 1439u);
    EXPECT_EQ(moved.counts.of(ChangeKind::Stopped), 1u);
    for (const TrainChange& change : moved.changes)
        EXPECT_TRUE(change.kind != ChangeKind::Rerouted ||
                    change.earlier.pass_arrival_time == change.later.pass_arrival_time);
}

TEST(CompareSchedules, TableRowsKeepBothSidesAndTheEarlierNumberOfARenumberedTrain)
{
    // K2 is the same on both sides and yields no change, hence two changes from three later
    // trains.
    const ScheduleComparison result = compare_schedules(
        {k1, k2}, {train("K1001", "北京", "上海", "08:00", "08:10"), k2, train("D3", "甲", "乙", "", "")});
    ASSERT_EQ(result.changes.size(), 2u);
    // The columns run kind, number, earlier number, four for the earlier side, four for the later
    // side, shift. A new train leaves the earlier side blank; D3's later times are blank because
    // its record has none.
    EXPECT_EQ(change_row(result.changes[0]), (ChangeRow{"新增", "D3", "", "", "", "", "", "甲", "乙", "", "", ""}));
    EXPECT_EQ(change_row(result.changes[1]), (ChangeRow{"改号", "K1001", "K1", "北京", "上海", "08:00", "08:10", "北京",
                                                        "上海", "08:00", "08:10", ""}));
    EXPECT_EQ(change_headings().size(), std::size_t(kChangeColumnCount));
}

TEST(CompareSchedules, ReadsOnlyWholeTimesOfDay)
{
    // 9 × 60 + 5 = 545.
    EXPECT_EQ(minutes_of_day("9:05"), 545);
    EXPECT_EQ(minutes_of_day("23:59"), 1439);
    // The hour stops at 23 and the minute at 59. Minutes need two digits, hours take at most two,
    // and a sign or trailing seconds make the whole text unreadable.
    for (const char* unreadable : {"", "----", "24:00", "09:60", "0905", "09:5", "123:00", "+9:05", "09:05:00"})
        EXPECT_EQ(minutes_of_day(unreadable), std::nullopt) << unreadable;
    // The sign is the minus character U+2212, not the ASCII hyphen.
    EXPECT_EQ(shift_text(-12), "−12");
    EXPECT_EQ(shift_text(720), "+720");
}

} // namespace
} // namespace ostrel
