// SPDX-License-Identifier: MIT
#include "network/network_comparison.h"
#include "network/network_table.h"
#include "network/station_coverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace ostrel {
namespace {

// One call as a case writes it, with times as "HH:MM" text and "----" where a run has no arrival
// or no departure. route() turns these into the stops of a Route.
struct Call {
    std::string station;
    std::string arrival;
    std::string departure;
    std::string train_no = {}; // the route's own when empty
};

// Builds a route whose stops stand in the order of `calls`. The calls are taken by value, so their
// strings can be moved into the stops. The change station and the unplaced calls start empty, and
// a case that needs them sets them on the result.
Route route(std::string no, std::string start, std::string end, std::vector<Call> calls, std::string second_no = {})
{
    // Filled by position, so it depends on the order of Route's fields. `no` is copied, not moved,
    // because the loop below still reads it for calls without a number of their own.
    Route built{no, std::move(start), std::move(end), {}, std::move(second_no), {}, {}, {}};
    for (Call& call : calls) {
        built.stops.push_back({std::move(call.station), call.train_no.empty() ? no : std::move(call.train_no),
                               std::move(call.arrival), std::move(call.departure), std::nullopt, std::nullopt});
    }
    return built;
}

// A run 甲 08:00 → 乙 → 丙 → 丁 10:00 under `no`, every time moved by `shift` minutes.
Route run(const std::string& no, int shift = 0)
{
    const auto at = [shift](int minutes) {
        // The added day keeps a moderate negative shift from leaving a negative remainder: 480 −
        // 500 + 1440 is 1420, "23:40". Past midnight it wraps as well: 480 + 1000 gives 40,
        // "00:40".
        minutes = (minutes + shift + 24 * 60) % (24 * 60);
        char text[16]; // room for any int, so the compiler sees no truncation
        std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
        return std::string(text);
    };
    // Unshifted, 乙 is 08:40 to 08:42 and 丙 09:20 to 09:22. The edited copies in network_cases()
    // write their times by hand against these, so changing a minute here changes the expected
    // differences there.
    return route(
        no, "甲", "丁",
        {{"甲", "----", at(480)}, {"乙", at(520), at(522)}, {"丙", at(560), at(562)}, {"丁", at(600), "----"}});
}

// "改号、改点 G2<G1 +10 [3]": the categories, the numbers, the details and the stations changed at.
std::vector<std::string> summary(const NetworkComparison& comparison)
{
    // Lines keep the order of the comparison's differences, so a test that compares them checks
    // that order too.
    std::vector<std::string> lines;
    for (const TrainDifference& difference : comparison.differences) {
        std::string line = difference.changes.text() + " " + difference.train_no;
        if (!difference.earlier_train_no.empty())
            line += "<" + difference.earlier_train_no;
        if (!difference.details.empty())
            line += " " + difference.details;
        lines.push_back(line + " [" + std::to_string(difference.stations.size()) + "]");
    }
    return lines;
}

// One comparison and what it must give: `lines` as summary() writes them, empty when nothing
// changed, and `counts` as the whole line of totals. `name` becomes part of the test's name, so it
// must be unique and hold just letters, digits or underscores.
struct NetworkCase {
    const char* name;
    std::vector<Route> earlier;
    std::vector<Route> later;
    std::vector<std::string> lines;
    std::string counts;
};

// Builds the variants first, mostly as edited copies of run("G1"), then pairs them into cases.
// Several variants are copied from earlier ones, so an edit to one reaches those derived from it
// further down.
std::vector<NetworkCase> network_cases()
{
    // Moves 甲 by 5 minutes, 乙 by 3 and 丙 by 8, and leaves 丁 at 10:00. The case expects +5, the
    // shift at the start, with a range of 0 to +8 and three stations changed.
    Route retimed_some = run("G1");
    retimed_some.stops[0].departure = "08:05";
    retimed_some.stops[1].arrival = "08:43";
    retimed_some.stops[1].departure = "08:45";
    retimed_some.stops[2].arrival = "09:28";
    retimed_some.stops[2].departure = "09:30";

    // 23:58 against 00:03 must read as +5, not as 1435 minutes earlier. 乙 stays at 02:00, so one
    // station is changed and the range begins at 0.
    Route past_midnight = route("Z9", "甲", "乙", {{"甲", "----", "23:58"}, {"乙", "02:00", "----"}});
    Route past_midnight_later = route("Z9", "甲", "乙", {{"甲", "----", "00:03"}, {"乙", "02:00", "----"}});

    Route other_stops = run("G1");
    // Erased before the insertion, while index 2 is still 丙; after it, index 2 would be 乙. The
    // stops end as 甲, 戊, 乙, 丁.
    other_stops.stops.erase(other_stops.stops.begin() + 2);
    other_stops.stops.insert(other_stops.stops.begin() + 1, {"戊", "G1", "08:20", "08:21", {}, {}});

    // 丁 is no longer the end, so it gains a departure. The case expects neither that nor the new
    // stop 己 to count as a retiming or an added stop: the changed end covers both, at all five
    // stations.
    Route extended = run("G1");
    extended.end_station = "己";
    extended.stops.back().departure = "10:02";
    extended.stops.push_back({"己", "G1", "10:30", "----", {}, {}});

    Route extended_retimed = extended;
    extended_retimed.stops[1].arrival = "08:50";

    // Later G100 from 甲 to 乙 and G102 from 丙: the pages of 丙 and 丁 list it under the new number.
    Route partly = run("G100");
    partly.second_no = "G102";
    partly.change_station = "丙";
    partly.stops[2].train_no = partly.stops[3].train_no = "G102";

    // The run elsewhere, 戊 09:00 → 己: another train.
    const auto elsewhere = [](const std::string& no) {
        // Shares no station with run(), so a number reused here cannot be matched by its stops.
        // The cases use it to tell a number that moved to another run from a train that kept its
        // number.
        return route(no, "戊", "己", {{"戊", "----", "09:00"}, {"己", "11:00", "----"}});
    };

    // K1 over the whole run, continuing as K4: printed "K1/K4" everywhere, or K1 to 乙 and K4 from 丙.
    Route slashed = run("K1");
    slashed.second_no = "K4";
    for (RouteStop& stop : slashed.stops)
        stop.train_no = "K1/K4";
    // The change falls at 丙, so 甲 and 乙 keep K1 while 丙 and 丁 carry K4. Against the slashed form
    // this must count as unchanged, whichever sweep comes first.
    Route halves = run("K1");
    halves.second_no = "K4";
    halves.change_station = "丙";
    halves.stops[2].train_no = halves.stops[3].train_no = "K4";

    // 丙 left out of the route as uncertain, as its page gives it; and then moved by 20 minutes.
    Route unplaced = run("G1");
    // Copied to the unplaced calls before the erase below, which would put 丁 at index 2.
    unplaced.unplaced.push_back(unplaced.stops[2]);
    unplaced.stops.erase(unplaced.stops.begin() + 2);
    Route unplaced_retimed = unplaced;
    unplaced_retimed.unplaced[0].arrival = "09:40";
    unplaced_retimed.unplaced[0].departure = "09:42";
    // Keeps 丙's times under the name 庚, so the route has an unplaced call at a station the other
    // route does not have at all.
    Route only_unplaced = unplaced;
    only_unplaced.unplaced[0].station = "庚";
    Route shifted_unplaced = only_unplaced;
    // The placed stops move by 5 minutes while the unplaced 庚 keeps its times. Against `unplaced`,
    // three stations are retimed, 庚 is gained and 丙 lost, hence the five stations expected.
    shifted_unplaced.stops = run("G1", 5).stops;
    shifted_unplaced.stops.erase(shifted_unplaced.stops.begin() + 2);
    // 丙 called at no more, or called at anew, where one sweep's route could not place it.
    Route without_c = run("G1");
    // Unlike `unplaced`, this has no trace of 丙 in either list, so comparing the two must tell a
    // stop dropped or added, where a merely unplaced call must not.
    without_c.stops.erase(without_c.stops.begin() + 2);
    // The same where the run also goes on to 己.
    Route extended_unplaced = extended;
    extended_unplaced.unplaced.push_back(extended_unplaced.stops[2]);
    extended_unplaced.stops.erase(extended_unplaced.stops.begin() + 2);

    const std::string none = "新增0，停开0，改号0，改始发终到0，改停站0，改点0，";
    // The renumbering cases set bounds on the pairing: the same run 10 minutes later is
    // renumbered, 31 minutes later it is one train added and one stopped. With G1 at 0 and G3 at
    // 20, G9 at 18 goes to G3, 2 minutes away, and not to G1, 18 away.
    return {
        {"Unchanged", {run("G1"), run("G3", 60)}, {run("G3", 60), run("G1")}, {}, none + "不变2"},
        {"AddedAndStopped",
         {run("G1")},
         {run("D7", 300)},
         {"新增 D7 [4]", "停开 G1 [4]"},
         "新增1，停开1，改号0，改始发终到0，改停站0，改点0，不变0"},
        {"Renumbered",
         {run("G1")},
         {run("G9")},
         {"改号 G9<G1 [4]"},
         "新增0，停开0，改号1，改始发终到0，改停站0，改点0，不变0"},
        {"RenumberedAndRetimed",
         {run("G1")},
         {run("G9", 10)},
         {"改号、改点 G9<G1 +10 [4]"},
         "新增0，停开0，改号1，改始发终到0，改停站0，改点1，不变0"},
        {"MovedTooFarToBeRenumbered",
         {run("G1")},
         {run("G9", 31)},
         {"新增 G9 [4]", "停开 G1 [4]"},
         "新增1，停开1，改号0，改始发终到0，改停站0，改点0，不变0"},
        {"RenumberedToTheNearestOfTwo",
         {run("G1"), run("G3", 20)},
         {run("G9", 18)},
         {"停开 G1 [4]", "改号、改点 G9<G3 −2 [4]"},
         "新增0，停开1，改号1，改始发终到0，改停站0，改点1，不变0"},
        {"RetimedAtSomeStations",
         {run("G1")},
         {retimed_some},
         {"改点 G1 +5（各站0至+8） [3]"},
         "新增0，停开0，改号0，改始发终到0，改停站0，改点1，不变0"},
        {"RetimedOverMidnightTheShortWay",
         {past_midnight},
         {past_midnight_later},
         {"改点 Z9 +5（各站0至+5） [1]"},
         "新增0，停开0，改号0，改始发终到0，改停站0，改点1，不变0"},
        {"StopsAddedAndDropped",
         {run("G1")},
         {other_stops},
         {"改停站 G1 增停：戊；取消：丙 [2]"},
         "新增0，停开0，改号0，改始发终到0，改停站1，改点0，不变0"},
        {"EndMovedOnIsNotAnAddedStop",
         {run("G1")},
         {extended},
         {"改始发终到 G1 [5]"},
         "新增0，停开0，改号0，改始发终到1，改停站0，改点0，不变0"},
        {"TwoWaysJoinedInOrder",
         {run("G1")},
         {extended_retimed},
         {"改始发终到、改点 G1 0（各站0至+10） [5]"},
         "新增0，停开0，改号0，改始发终到1，改停站0，改点1，不变0"},
        {"RenumberedAtSomeStationsOnly",
         {run("G100")},
         {partly},
         {"改号 G100/G102<G100 丙至丁由G100改为G102 [2]"},
         "新增0，停开0，改号1，改始发终到0，改停站0，改点0，不变0"},
        {"NumberMovedToAnotherRunAndReusedElsewhere",
         {run("G501")},
         {run("G503"), elsewhere("G501")},
         {"新增 G501 [2]", "改号 G503<G501 [4]"},
         "新增1，停开0，改号1，改始发终到0，改停站0，改点0，不变0"},
        {"NumbersSwapped",
         {run("G1"), elsewhere("G2")},
         {run("G2"), elsewhere("G1")},
         {"改号 G1<G2 [2]", "改号 G2<G1 [4]"},
         "新增0，停开0，改号2，改始发终到0，改停站0，改点0，不变0"},
        {"SameNumberOnARunElsewhereWithNoOtherPartner",
         {run("G1")},
         {elsewhere("G1")},
         {"改始发终到 G1 [6]"},
         "新增0，停开0，改号0，改始发终到1，改停站0，改点0，不变0"},
        {"SlashFormAndEachNumberAreOneTrain", {slashed}, {halves}, {}, none + "不变1"},
        {"SlashFormAndEachNumberTheOtherWay", {halves}, {slashed}, {}, none + "不变1"},
        {"LeftOutInOneSweepIsNoStopChanged", {run("G1")}, {unplaced}, {}, none + "不变1"},
        {"LeftOutInTheEarlierSweepIsNoStopChanged", {unplaced}, {run("G1")}, {}, none + "不变1"},
        {"RetimedWhereNeitherSweepPlacedIt",
         {unplaced},
         {unplaced_retimed},
         {"改点 G1 0（各站0至+20） [1]"},
         "新增0，停开0，改号0，改始发终到0，改停站0，改点1，不变0"},
        {"RetimedWhereOnlyOneSweepPlacedIt",
         {run("G1")},
         {unplaced_retimed},
         {"改点 G1 0（各站0至+20） [1]"},
         "新增0，停开0，改号0，改始发终到0，改停站0，改点1，不变0"},
        {"LeftOutThenCalledAtNoMore",
         {unplaced},
         {without_c},
         {"改停站 G1 取消：丙 [1]"},
         "新增0，停开0，改号0，改始发终到0，改停站1，改点0，不变0"},
        {"CalledAtAnewWhereTheRouteLeavesItOut",
         {without_c},
         {unplaced},
         {"改停站 G1 增停：丙 [1]"},
         "新增0，停开0，改号0，改始发终到0，改停站1，改点0，不变0"},
        {"LeftOutInBothAtStationsTheOtherDoesNotCall",
         {unplaced},
         {shifted_unplaced},
         {"改停站、改点 G1 增停：庚；取消：丙；+5 [5]"},
         "新增0，停开0，改号0，改始发终到0，改停站1，改点1，不变0"},
        // Whether it lies on the end that changed is not known, so it is named as well.
        {"LeftOutAndGainedWhereAnEndChanged",
         {without_c},
         {extended_unplaced},
         {"改始发终到、改停站 G1 增停：丙；未能排入经路：丙 [5]"},
         "新增0，停开0，改号0，改始发终到1，改停站1，改点0，不变0"},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in NetworkCase's namespace.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const NetworkCase& c, std::ostream* out)
{
    *out << c.name;
}

class NetworkComparisonTest : public ::testing::TestWithParam<NetworkCase> {};

TEST_P(NetworkComparisonTest, ListsEachTrainOnceWithItsChanges)
{
    const NetworkCase& c = GetParam();
    const NetworkComparison comparison = compare_networks(c.earlier, c.later);
    EXPECT_EQ(summary(comparison), c.lines);
    EXPECT_EQ(network_counts_line(comparison), c.counts);
}

INSTANTIATE_TEST_SUITE_P(Cases, NetworkComparisonTest, ::testing::ValuesIn(network_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkComparison, DoesNotDependOnEitherListsOrder)
{
    std::vector<Route> earlier;
    std::vector<Route> later;
    // Renumbered trains among look-alikes: the pairing must come from the runs, not from where they stand.
    for (int index = 0; index < 12; ++index) {
        // Neighbours are 7 minutes apart and a later train moves by at most 2, so its own partner
        // stays the nearest: D2 at 16 is 2 from G2 at 14 and 5 from G3 at 21.
        earlier.push_back(run("G" + std::to_string(index), index * 7));
        later.push_back(run("D" + std::to_string(index), index * 7 + (index % 3)));
    }
    const std::vector<std::string> expected = summary(compare_networks(earlier, later));
    // A fixed seed, so a failing order comes up again on the next run with the same standard
    // library.
    std::mt19937 random(29);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(earlier.begin(), earlier.end(), random);
        std::shuffle(later.begin(), later.end(), random);
        EXPECT_EQ(summary(compare_networks(earlier, later)), expected);
    }
    // The rounds above compare results just with one another. Twelve lines show that the trains
    // were paired, since an unpaired couple would give two lines, one added and one stopped.
    EXPECT_EQ(expected.size(), 12u);
}

TEST(NetworkComparison, TalliesEachStationByWhatChangedThere)
{
    // G1 is retimed, G3 unchanged, and G5 stopped and D7 added, their runs being 180 minutes
    // apart. All four call at 甲, which gives its row a 1 in each of those columns.
    const NetworkComparison comparison =
        compare_networks({run("G1"), run("G3", 60), run("G5", 120)}, {run("G1", 5), run("G3", 60), run("D7", 300)});
    std::map<std::string, std::vector<std::string>> rows;
    for (const StationTally& station : comparison.stations)
        rows[station.station] = station_tally_row(station);
    // Per station: 新增, 停开, 改号, 改始发终到, 改停站, 改点, 不变.
    EXPECT_EQ(rows["甲"], (std::vector<std::string>{"甲", "1", "1", "0", "0", "0", "1", "1"}));
    // Counted on the comparison itself, because the map would hide a station listed twice.
    EXPECT_EQ(comparison.stations.size(), 4u);
}

TEST(NetworkComparison, TalliesATrainAtTheStationsItsRouteLeftOut)
{
    Route left_out = run("G1");
    left_out.unplaced.push_back(left_out.stops[2]);
    left_out.stops.erase(left_out.stops.begin() + 2);
    Route retimed = left_out;
    // Only the arrival at 丙 moves, so G1 counts as retimed there and as unchanged at 乙.
    retimed.unplaced[0].arrival = "09:40";
    Route other = run("G3", 60);
    // G3 runs an hour after G5, too far to be its new number, so one is added and the other
    // stopped. 庚 is known from this unplaced call alone and must still get a row.
    other.unplaced.push_back({"庚", "G3", "12:00", "12:05", {}, {}});
    const NetworkComparison comparison = compare_networks({left_out, run("G5")}, {retimed, other});
    std::map<std::string, std::vector<std::string>> rows;
    for (const StationTally& station : comparison.stations)
        rows[station.station] = station_tally_row(station);
    // Per station: 新增, 停开, 改号, 改始发终到, 改停站, 改点, 不变.
    EXPECT_EQ(rows["丙"], (std::vector<std::string>{"丙", "1", "1", "0", "0", "0", "1", "0"}));
    EXPECT_EQ(rows["庚"], (std::vector<std::string>{"庚", "1", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(rows["乙"], (std::vector<std::string>{"乙", "1", "1", "0", "0", "0", "0", "1"}));
}

TEST(StationCoverage, ComparesOnlyStationsBothSweepsReadAndSaysWhyOthersWereLeftOut)
{
    // 济南 failed in both sweeps with different reasons, and both must be told. 上海 was listed but
    // unread in the earlier one, which is told apart from 南京 and 杭州, each missing from one list.
    // The two lists order 北京 and 天津 differently.
    const StationCoverage coverage = station_coverage({{"北京", true, {}},
                                                       {"天津", true, {}},
                                                       {"济南", false, "读取失败：超时"},
                                                       {"南京", true, {}},
                                                       {"上海", false, "未读"}},
                                                      {{"天津", true, {}},
                                                       {"北京", true, {}},
                                                       {"济南", false, "读取失败：无此站"},
                                                       {"上海", true, {}},
                                                       {"杭州", true, {}}});
    EXPECT_EQ(coverage.compared, (std::vector<std::string>{"北京", "天津"}));
    EXPECT_EQ(coverage.left_out, (std::vector<LeftOutStation>{
                                     {"上海", "前一轮未读"},
                                     {"南京", "只在前一轮中"},
                                     {"杭州", "只在后一轮中"},
                                     {"济南", "前一轮读取失败：超时；后一轮读取失败：无此站"},
                                 }));
}

} // namespace
} // namespace ostrel
