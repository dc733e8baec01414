// SPDX-License-Identifier: MIT
#include "lookup/schedule_parser.h"
#include "network_generator.h"
#include "routes/route_book.h"
#include "routes/trains_between.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

using ostrel::build_routes;
using ostrel::Route;
using ostrel::RouteBook;
using ostrel::RouteStop;
using ostrel::StationCall;
using ostrel::bench::Network;
using ostrel::bench::NetworkOptions;
using ostrel::bench::NetworkTrain;

namespace ostrel {
// Checks how calls read from station pages are put together into routes: the order of the stops,
// the day each falls on, the joining of two train numbers into one run, and the search for trains
// between two stations. Rows are turned into station calls, which go either to build_route for one
// train alone or to build_routes for a book of many trains, whose results are then compared with
// stations, days and problem texts written out by hand. Later tests take generated networks
// instead, where the true route of a train is known from the generator. Several tests feed the
// calls backwards as well, since the result must not depend on the order pages were read in. The
// printers at the top give gtest readable text when a comparison fails.
void PrintTo(const RouteStop& s, std::ostream* os)
{
    *os << s.station << ' ' << s.train_no << ' ' << s.arrival << '/' << s.departure << " @" << s.arrival_at.value_or(-1)
        << '/' << s.departure_at.value_or(-1);
}
// It has to live in namespace ostrel, where gtest finds it by argument-dependent lookup; otherwise
// a failed comparison would not use this layout.
void PrintTo(const Route& r, std::ostream* os)
{
    *os << r.numbers() << ' ' << r.start_station << "→" << r.end_station << " change " << r.change_station;
    for (const RouteStop& s : r.stops) {
        *os << "\n  ";
        // A -1 in a printed stop stands for a time the route holds no minute count for, such as
        // the arrival at the first station.
        PrintTo(s, os);
    }
    for (const std::string& p : r.problems)
        *os << "\n  " << p;
}
} // namespace ostrel

namespace {

// One row of a station's page: the station read, what the page says of the train.
struct Row {
    const char* station;
    // Start and end are what this one page claims, so rows of the same train may differ here; the
    // tests on disagreeing pages rely on that.
    const char* start;
    const char* end;
    const char* arrival;
    const char* departure;
    // Cases about a single train leave the number out and get G1; rows that mix trains or numbers
    // must give it.
    const char* train_no = "G1";
};

// The row order is kept, so a test decides the reading order by how it lists its rows or by
// reversing the result.
std::vector<StationCall> calls_of(const std::vector<Row>& rows)
{
    std::vector<StationCall> calls;
    for (const Row& r : rows) {
        // The train's class is worked out from start, end and station rather than written in the
        // row, so it agrees with what that page claims.
        calls.push_back({r.station,
                         {r.train_no, std::string(ostrel::class_train(r.start, r.end, r.station)), r.start, r.end,
                          r.arrival, r.departure}});
    }
    return calls;
}

std::vector<std::string> stations_of(const Route& route)
{
    std::vector<std::string> stations;
    for (const RouteStop& stop : route.stops)
        stations.push_back(stop.station);
    return stations;
}

// A stop that spans midnight counts by its arrival: 郑州东 at 23:58 to 00:03, after a 23:30 start, is
// expected on day 0, and 石家庄 at 00:20 on day 1.
std::vector<int> days_of(const Route& route)
{
    std::vector<int> days;
    for (const RouteStop& stop : route.stops)
        days.push_back(stop.day());
    return days;
}

// The line of the cases where a train changes its number on the way.
namespace two_numbers_line {
// The letters follow the line from start to end, so a case can be read as A, B, C, D at about
// 08:00, 09:00, 10:00 and 11:00.
constexpr const char* A = "哈尔滨西";
constexpr const char* B = "沈阳北";
constexpr const char* C = "天津西";
constexpr const char* D = "济南西";
} // namespace two_numbers_line

} // namespace

// Uses build_route, which sees the calls of one train and nothing else, so order and days must
// come from the times and the ends named on the pages.
TEST(RouteOrder, PlacesCallsByTimeFromTheStartAndReportsWhatDoesNotFit)
{
    struct Case {
        const char* name;
        std::vector<Row> rows;
        std::vector<std::string> stations;
        // Runs parallel to stations, and day 0 is the day of the first placed stop. With the start
        // unread, 石家庄 at 22:00 is therefore day 0 and the end at 01:10 is day 1.
        std::vector<int> days;
        // Compared in full, text and order alike, so an empty list also asserts that nothing was
        // reported.
        std::vector<std::string> problems;
    };
    const char* A = "北京西";
    const char* B = "石家庄";
    const char* C = "郑州东";
    const char* D = "武汉";
    const char* E = "长沙南";
    // Some cases worked through. With neither end read, the calls at 23:00, 01:00 and 03:00 lie
    // about two hours apart, while 03:01 to 23:00 is about twenty, so the run is cut there and
    // begins at 23:00. A call at 12:00 after an 08:00 start cannot come after an end at 10:00, so
    // the end moves to the next day, 26 hours out; 09:00 then fits on both days and 石家庄 is left
    // out. An arrival at 09:01 cannot follow a departure at 09:02, so that call is dropped and
    // reported.
    const Case cases[] = {
        {"pages in any order, by time from the start",
         {{C, A, D, "10:00", "10:05"},
          {D, A, D, "11:00", "----"},
          {A, A, D, "----", "08:00"},
          {B, A, D, "09:00", "09:02"}},
         {A, B, C, D},
         {0, 0, 0, 0},
         {}},
        {"past midnight: the next day from the first call after it",
         {{A, A, D, "----", "23:30"},
          {B, A, D, "00:20", "00:22"},
          {C, A, D, "23:58", "00:03"},
          {D, A, D, "01:00", "----"}},
         {A, C, B, D},
         {0, 0, 1, 1},
         {}},
        {"start not read: laid back from the end's arrival",
         {{C, A, D, "23:50", "23:55"}, {B, A, D, "22:00", "22:02"}, {D, A, D, "01:10", "----"}},
         {B, C, D},
         {0, 0, 1},
         {}},
        {"neither end read: cut at the longest gap",
         {{C, A, D, "01:00", "01:03"}, {B, A, D, "23:00", "23:02"}, {E, A, D, "03:00", "03:01"}},
         {B, C, E},
         {0, 1, 1},
         {}},
        {"an arrival before the last departure: the call is left out",
         {{A, A, D, "----", "08:00"},
          {B, A, D, "09:00", "09:02"},
          {C, A, D, "09:01", "09:30"},
          {D, A, D, "11:00", "----"}},
         {A, B, D},
         {0, 0, 0},
         {"G1：郑州东的时刻无法与其他车站排成一个顺序"}},
        {"a call after the end: the run lasts into the next day, and a call before the end's time of day is unsure",
         {{A, A, D, "----", "08:00"},
          {B, A, D, "09:00", "09:02"},
          {D, A, D, "10:00", "----"},
          {C, A, D, "12:00", "12:01"}},
         {A, C, D},
         {0, 0, 1},
         {"G1：石家庄的时刻在运行的第几天无法确定（全程超过24小时）"}},
        {"over a day: a stop arriving before the end's time of day and leaving after it is on the first day",
         {{A, A, D, "----", "09:30"}, {"保定", A, D, "11:00", "11:10"}, {D, A, D, "11:05", "----"}},
         {A, "保定", D},
         {0, 0, 1},
         {}},
        {"over a day: times that allow more than one order leave those calls and the end unsure",
         {{A, A, D, "----", "20:00"},
          {C, A, D, "10:00", "10:05"},
          {E, A, D, "15:00", "15:10"},
          {D, A, D, "02:00", "----"}},
         {A, E},
         {0, 1},
         {"G1：武汉、郑州东的时刻在运行的第几天无法确定（全程超过24小时）"}},
        {"a page naming another start: reported, its call still placed",
         {{A, A, D, "----", "08:00"},
          {B, A, D, "09:00", "09:02"},
          {C, "天津", D, "10:00", "10:05"},
          {D, A, D, "11:00", "----"}},
         {A, B, C, D},
         {0, 0, 0, 0},
         {"G1：始发站在北京西与郑州东的页面上不同"}},
        {"no time to place it by; a repeated page counts once",
         {{A, A, D, "----", "08:00"}, {B, A, D, "----", ""}, {C, A, D, "10:00", "10:05"}, {C, A, D, "10:00", "10:05"}},
         {A, C},
         {0, 0},
         {"G1：石家庄的页面上没有可读的时刻"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto calls = calls_of(c.rows);
        const auto route = ostrel::build_route("G1", calls);
        // The checks below dereference the result, so an empty one has to stop the test here.
        ASSERT_TRUE(route);
        EXPECT_EQ(stations_of(*route), c.stations);
        EXPECT_EQ(days_of(*route), c.days);
        EXPECT_EQ(route->problems, c.problems);
    }
}

// 广州 to 拉萨 in 54 hours and back in 51.5, every hour of the day passed twice: times of day alone allow other orders.
std::vector<Row> long_runs_to_lhasa()
{
    // Listed in travel order. By the clock 西宁 at 14:00 is two hours after the 12:00 departure from
    // 广州, but the train gets there after 26, on the next day; that is the kind of call its own
    // times cannot settle.
    return {{"广州", "广州", "拉萨", "----", "12:00", "Z264"},    {"武汉", "广州", "拉萨", "17:00", "17:10", "Z264"},
            {"郑州", "广州", "拉萨", "21:00", "21:10", "Z264"},   {"西安", "广州", "拉萨", "04:00", "04:12", "Z264"},
            {"西宁", "广州", "拉萨", "14:00", "14:20", "Z264"},   {"格尔木", "广州", "拉萨", "22:00", "22:20", "Z264"},
            {"拉萨", "广州", "拉萨", "18:00", "----", "Z264"},    {"拉萨", "拉萨", "广州", "----", "15:00", "Z265"},
            {"格尔木", "拉萨", "广州", "10:00", "10:20", "Z265"}, {"西宁", "拉萨", "广州", "18:00", "18:20", "Z265"},
            {"西安", "拉萨", "广州", "03:00", "03:12", "Z265"},   {"郑州", "拉萨", "广州", "09:00", "09:10", "Z265"},
            {"武汉", "拉萨", "广州", "13:00", "13:10", "Z265"},   {"广州", "拉萨", "广州", "18:30", "----", "Z265"}};
}

// Day trains over three stations at a time, overlapping by two, some each way.
std::vector<Row> day_trains_to_lhasa()
{
    // Each train stays within one day, so its own order is certain. Chained by their shared pairs
    // (广州 武汉 郑州, 武汉 郑州 西安, 郑州 西安 西宁, 西安 西宁 格尔木, 西宁 格尔木 拉萨) they give the order of the whole line.
    return {{"广州", "广州", "郑州", "----", "08:00", "G1"},    {"武汉", "广州", "郑州", "12:00", "12:05", "G1"},
            {"郑州", "广州", "郑州", "16:00", "----", "G1"},    {"西安", "西安", "武汉", "----", "07:00", "G2"},
            {"郑州", "西安", "武汉", "11:00", "11:05", "G2"},   {"武汉", "西安", "武汉", "15:00", "----", "G2"},
            {"郑州", "郑州", "西宁", "----", "06:00", "K3"},    {"西安", "郑州", "西宁", "10:00", "10:10", "K3"},
            {"西宁", "郑州", "西宁", "16:00", "----", "K3"},    {"格尔木", "格尔木", "西安", "----", "05:00", "K4"},
            {"西宁", "格尔木", "西安", "13:00", "13:10", "K4"}, {"西安", "格尔木", "西安", "19:00", "----", "K4"},
            {"西宁", "西宁", "拉萨", "----", "06:00", "K5"},    {"格尔木", "西宁", "拉萨", "14:00", "14:10", "K5"},
            {"拉萨", "西宁", "拉萨", "23:50", "----", "K5"}};
}

// The day trains are what make the difference here: the next test builds the same two long runs
// without them and expects calls to stay unsure.
TEST(RouteDays, TheDayTrainsAlongALineSettleTheDaysOfARunOverTwoDaysBothWays)
{
    std::vector<Row> rows = long_runs_to_lhasa();
    const std::vector<Row> day = day_trains_to_lhasa();
    rows.insert(rows.end(), day.begin(), day.end());
    const auto calls = calls_of(rows);
    std::vector<StationCall> shuffled(calls.rbegin(), calls.rend());
    const RouteBook book = build_routes(shuffled);
    // Compares the routes from the backward and the forward reading, so neither the order of
    // trains nor that of calls may leak into the result.
    EXPECT_EQ(book.routes(), build_routes(calls).routes());

    const Route* there = book.find("Z264");
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(stations_of(*there),
              (std::vector<std::string>{"广州", "武汉", "郑州", "西安", "西宁", "格尔木", "拉萨"}));
    // Follows from the clock turning back along the line: 21:00 at 郑州 to 04:00 at 西安 starts day 1,
    // and 22:00 at 格尔木 to 18:00 at 拉萨 starts day 2.
    EXPECT_EQ(days_of(*there), (std::vector<int>{0, 0, 0, 1, 1, 1, 2}));
    EXPECT_EQ(there->problems, std::vector<std::string>{});
    const Route* back = book.find("Z265");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(stations_of(*back), (std::vector<std::string>{"拉萨", "格尔木", "西宁", "西安", "郑州", "武汉", "广州"}));
    EXPECT_EQ(days_of(*back), (std::vector<int>{0, 1, 1, 2, 2, 2, 2}));
    EXPECT_TRUE(back->unplaced.empty());

    const auto whole = ostrel::trains_between(book, "广州", "拉萨");
    ASSERT_EQ(whole.size(), 1u);
    // From 12:00 on day 0 to 18:00 on day 2 is 48 hours plus 6.
    EXPECT_EQ(whole[0].minutes, 54 * 60);
    // Only the train going that way, as long as it takes.
    const auto back_part = ostrel::trains_between(book, "西宁", "武汉");
    ASSERT_EQ(back_part.size(), 1u);
    EXPECT_EQ(back_part[0].route, back);
    // Leaves 西宁 at 18:20 on day 1 and reaches 武汉 at 13:00 on day 2. The count runs from departure
    // to arrival, so the waits at both stations stay out of it.
    EXPECT_EQ(back_part[0].minutes, 18 * 60 + 40);
    // Z264 calls at both stations too, but its days are settled and it runs the other way, so it
    // is neither a match nor a doubt.
    EXPECT_TRUE(ostrel::trains_unsure_between(book, "西宁", "武汉").empty());
}

TEST(RouteDays, ALineNoOtherTrainServesLeavesTheUnsureCallsNamedAndNeverGuessed)
{
    const auto calls = calls_of(long_runs_to_lhasa());
    const RouteBook book = build_routes(calls);
    const Route* there = book.find("Z264");
    ASSERT_NE(there, nullptr);
    // Every call placed is where the train is; every other is left out, as its page gives it, and named.
    const std::vector<std::pair<std::string, int>> truth = {{"广州", 720},  {"武汉", 1020}, {"郑州", 1260},
                                                            {"西安", 1680}, {"西宁", 2280}, {"格尔木", 2760},
                                                            {"拉萨", 3960}};
    // The expected minutes count from midnight of the starting day: 西安 is 1680, which is 28 hours,
    // so 04:00 on day 1, and 拉萨 is 3960, which is 66 hours, so 18:00 on day 2. How many calls get
    // placed is left open, but a placed one must be right.
    for (const RouteStop& stop : there->stops) {
        const auto found =
            std::find_if(truth.begin(), truth.end(), [&](const auto& t) { return t.first == stop.station; });
        // A station missing from the list would leave nothing to compare with, so the test stops
        // before using the iterator.
        ASSERT_NE(found, truth.end());
        EXPECT_EQ(stop.arrival_at.value_or(*stop.departure_at), found->second) << stop.station;
    }
    // Placed and unplaced calls together make up the seven pages, so none is lost and none is
    // counted twice.
    EXPECT_EQ(there->stops.size() + there->unplaced.size(), truth.size());
    EXPECT_GE(there->unplaced.size(), 2u);
    ASSERT_EQ(there->problems.size(), 1u);
    for (const RouteStop& left_out : there->unplaced) {
        // A call left out carries no minute counts, since any number there would be a guess at its
        // day.
        EXPECT_FALSE(left_out.arrival_at || left_out.departure_at);
        EXPECT_NE(there->problems[0].find(left_out.station), std::string::npos) << there->problems[0];
    }
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the message opens with the train number.
    EXPECT_EQ(there->problems[0].rfind("Z264：", 0), 0u);
    // A train calling at both stations is never passed over in silence.
    const auto listed = ostrel::trains_between(book, "广州", "拉萨");
    // The sum below leaves open which list Z264 lands in, as that depends on whether both its ends
    // were placed, but it must be in exactly one.
    const auto unsure = ostrel::trains_unsure_between(book, "广州", "拉萨");
    EXPECT_EQ(listed.size() + unsure.size(), 1u);
    // Both trains count here, even the one that really runs the other way, because the order of
    // the two calls is not known for either.
    EXPECT_EQ(ostrel::trains_unsure_between(book, "西宁", "武汉").size(), 2u);
}

// The same station is both start and end, so its two calls must stay apart instead of being taken
// for a repeated page or a contradiction.
TEST(RouteDays, ATrainReturningToItsStartHoldsItFirstAndLastInEitherLayout)
{
    const char* H = "海口东";
    // The calls between the two ends, the same in both layouts and added after the rows for 海口东.
    const std::vector<Row> tail = {{"文昌", H, H, "09:00", "09:02", "C1"},
                                   {"三亚", H, H, "11:00", "11:10", "C1"},
                                   {"东方", H, H, "13:00", "13:02", "C1"}};
    struct Case {
        const char* name;
        std::vector<Row> rows;
    };
    // In the single row the arrival, 15:30, is later than the departure, 08:00: the two times
    // belong to the last and the first call, not to one stop.
    const Case cases[] = {
        {"listed twice", {{H, H, H, "----", "08:00", "C1"}, {H, H, H, "15:30", "----", "C1"}}},
        {"listed once with both times", {{H, H, H, "15:30", "08:00", "C1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Row> rows = c.rows;
        rows.insert(rows.end(), tail.begin(), tail.end());
        const RouteBook book = build_routes(calls_of(rows));
        const Route* route = book.find("C1");
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(stations_of(*route), (std::vector<std::string>{H, "文昌", "三亚", "东方", H}));
        EXPECT_EQ(route->problems, std::vector<std::string>{});
        // Whichever layout was read, the two times end up on separate stops, and the side with no
        // time holds the dashes a page prints there.
        EXPECT_EQ(route->stops.front().arrival, "----");
        EXPECT_EQ(route->stops.front().departure, "08:00");
        EXPECT_EQ(route->stops.back().arrival, "15:30");
        EXPECT_EQ(route->stops.back().departure, "----");
        // Trips to 海口东 have to use its last call; its first comes before these stations and would
        // give no train.
        for (const char* from : {"文昌", "东方"}) {
            const auto trains = ostrel::trains_between(book, from, H);
            ASSERT_EQ(trains.size(), 1u) << from;
        }
        // The start counts as the first call when travelling from it, 08:00 to 11:00, and as the
        // last when travelling to it, 11:10 to 15:30, which is 260 minutes.
        EXPECT_EQ(ostrel::trains_between(book, H, "三亚").at(0).minutes, 180);
        EXPECT_EQ(ostrel::trains_between(book, "三亚", H).at(0).minutes, 260);
    }
}

TEST(RouteOrder, EndsAreWhatMostPagesSayAndTiesGoToTheStationsOwnPage)
{
    // Two pages against one on the end; one against one on the start, where 北京西's own page says it starts there.
    const auto calls = calls_of({{"北京西", "北京西", "武汉", "----", "08:00"},
                                 {"石家庄", "北京", "武汉", "09:00", "09:02"},
                                 {"郑州东", "北京", "汉口", "10:00", "10:05"},
                                 {"武汉", "北京", "武汉", "11:00", "----"}});
    const auto route = ostrel::build_route("G1", calls);
    ASSERT_TRUE(route);
    // Three of the four pages name 北京, and that outweighs what 北京西 says of itself; the station's
    // own page decides only when the count is even.
    EXPECT_EQ(route->start_station, "北京");
    EXPECT_EQ(route->end_station, "武汉");
    // A message names one page for each of the two answers, not all the pages that gave them.
    EXPECT_EQ(route->problems, (std::vector<std::string>{"G1：始发站在武汉与北京西的页面上不同",
                                                         "G1：终到站在武汉与郑州东的页面上不同"}));
    const auto tie = ostrel::build_route(
        "G1", calls_of({{"北京西", "北京西", "武汉", "----", "08:00"}, {"石家庄", "北京", "武汉", "09:00", "09:02"}}));
    // One page against one: 北京西 is the start according to its own page, so its word is taken, and
    // the disagreement is still reported.
    EXPECT_EQ(tie->start_station, "北京西");
    EXPECT_EQ(tie->problems, std::vector<std::string>{"G1：始发站在北京西与石家庄的页面上不同"});
}

TEST(SecondNumbers, JoinsOnlyTwoHalvesThatFitOneRun)
{
    using namespace two_numbers_line;
    struct Case {
        const char* name;
        std::vector<Row> rows;
        std::string numbers_of_k1234; // as the book finds it
        // Empty where the two numbers are not joined into one route.
        std::string change_station;
        std::vector<std::string> problems;
    };
    // Joined numbers change at the station listed under both, or, if there is none, at the first
    // one seen under the second number, here 天津西. One mismatch is enough to keep them apart: a
    // departure of 09:05 against 09:06, two shared stations instead of one, a second number seen
    // at 09:00 while the first is still in use at 10:00, or a different end. When K1235 and K1237
    // would both fit, neither is taken, and this is the one refusal that is reported.
    const Case cases[] = {
        {"listed under both where it changes",
         {{A, A, D, "----", "08:00", "K1234"},
          {B, A, D, "09:00", "09:05", "K1234"},
          {B, A, D, "09:00", "09:05", "K1235"},
          {C, A, D, "10:00", "10:02", "K1235"},
          {D, A, D, "11:00", "----", "K1235"}},
         "K1234/K1235",
         B,
         {}},
        {"seen under each number at different stations only",
         {{A, A, D, "----", "08:00", "K1234"},
          {B, A, D, "09:00", "09:05", "K1234"},
          {C, A, D, "10:00", "10:02", "K1235"},
          {D, A, D, "11:00", "----", "K1235"}},
         "K1234/K1235",
         C,
         {}},
        {"different times where both are seen",
         {{A, A, D, "----", "08:00", "K1234"},
          {B, A, D, "09:00", "09:05", "K1234"},
          {B, A, D, "09:00", "09:06", "K1235"},
          {D, A, D, "11:00", "----", "K1235"}},
         "K1234",
         "",
         {}},
        {"seen together at two stations",
         {{A, A, D, "----", "08:00", "K1234"},
          {B, A, D, "09:00", "09:05", "K1234"},
          {C, A, D, "10:00", "10:02", "K1234"},
          {B, A, D, "09:00", "09:05", "K1235"},
          {C, A, D, "10:00", "10:02", "K1235"},
          {D, A, D, "11:00", "----", "K1235"}},
         "K1234",
         "",
         {}},
        {"the second number seen before the first's last call",
         {{A, A, D, "----", "08:00", "K1234"},
          {C, A, D, "10:00", "10:02", "K1234"},
          {B, A, D, "09:00", "09:05", "K1235"},
          {D, A, D, "11:00", "----", "K1235"}},
         "K1234",
         "",
         {}},
        {"another end",
         {{A, A, D, "----", "08:00", "K1234"},
          {B, A, D, "09:00", "09:05", "K1234"},
          {C, A, "青岛北", "10:00", "10:02", "K1235"},
          {"青岛北", A, "青岛北", "11:00", "----", "K1235"}},
         "K1234",
         "",
         {}},
        {"two numbers that would fit",
         {{A, A, D, "----", "08:00", "K1234"},
          {B, A, D, "09:00", "09:05", "K1234"},
          {C, A, D, "10:00", "10:02", "K1235"},
          {D, A, D, "11:00", "----", "K1235"},
          {"德州东", A, D, "10:30", "10:32", "K1237"},
          {D, A, D, "11:00", "----", "K1237"}},
         "K1234",
         "",
         {"K1234：可能与K1235、K1237是同一列车，无法确定是哪一个"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read the other way round, too: what is said must not depend on the order the calls came in.
        const auto calls = calls_of(c.rows);
        const std::vector<StationCall> reversed(calls.rbegin(), calls.rend());
        EXPECT_EQ(build_routes(reversed).routes(), build_routes(calls).routes());
        const RouteBook book = build_routes(calls);
        const Route* route = book.find("K1234");
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->numbers(), c.numbers_of_k1234);
        EXPECT_EQ(route->change_station, c.change_station);
        EXPECT_EQ(route->problems, c.problems);
        // Holds for the first two cases alone. Both numbers must then lead to the very same route
        // object, and the book must not keep the second half as a route of its own.
        if (!route->second_no.empty()) {
            EXPECT_EQ(book.find("K1235"), route);
            EXPECT_EQ(book.routes().size(), 1u);
            EXPECT_EQ(stations_of(*route), (std::vector<std::string>{A, B, C, D}));
        }
    }
}

TEST(SlashNumbers, ANumberWithASlashIsBothNumbersInOneRoute)
{
    using namespace two_numbers_line;
    struct Case {
        const char* name;
        std::vector<Row> rows;
        std::vector<std::string> stations; // of the one route every number finds
        // Empty when the pages do not show where the number changes, as when all of them print
        // both.
        std::string change_station;
        // Two only where the plain G1235 runs from 青岛北 to 烟台: its ends differ from those of
        // G1234/G1235, so it stays a train of its own.
        std::size_t routes = 1;
    };
    // In the third case 沈阳北 is listed twice with the same times, once as G1234 and once as
    // G1234/G1235; the two rows are one call, so the route has three stops and not four.
    const Case cases[] = {
        {"the changing station prints both",
         {{A, A, D, "----", "08:00", "G1234"},
          {B, A, D, "09:00", "09:05", "G1234/G1235"},
          {C, A, D, "10:00", "10:02", "G1235"},
          {D, A, D, "11:00", "----", "G1235"}},
         {A, B, C, D},
         B},
        {"every page prints both",
         {{A, A, D, "----", "08:00", "G1234/G1235"},
          {B, A, D, "09:00", "09:05", "G1234/G1235"},
          {D, A, D, "11:00", "----", "G1234/G1235"}},
         {A, B, D},
         ""},
        {"the slash form beside the plain number at the same times",
         {{A, A, D, "----", "08:00", "G1234"},
          {B, A, D, "09:00", "09:05", "G1234"},
          {B, A, D, "09:00", "09:05", "G1234/G1235"},
          {D, A, D, "11:00", "----", "G1235"}},
         {A, B, D},
         B},
        {"a plain number naming another train is left alone",
         {{A, A, D, "----", "08:00", "G1234/G1235"},
          {D, A, D, "11:00", "----", "G1234/G1235"},
          {"青岛北", "青岛北", "烟台", "----", "07:00", "G1235"},
          {"烟台", "青岛北", "烟台", "09:00", "----", "G1235"}},
         {A, D},
         "",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto calls = calls_of(c.rows);
        // The first pass takes the calls as listed and the second takes them reversed, with the
        // same expectations for both.
        for (int order = 0; order < 2; ++order) {
            const RouteBook book = build_routes(calls);
            EXPECT_EQ(book.routes().size(), c.routes);
            const Route* route = book.find("G1234");
            ASSERT_NE(route, nullptr);
            EXPECT_EQ(route->numbers(), "G1234/G1235");
            EXPECT_EQ(stations_of(*route), c.stations);
            EXPECT_EQ(route->change_station, c.change_station);
            EXPECT_EQ(route->problems, std::vector<std::string>{});
            EXPECT_EQ(book.find("g1234/G1235"), route);
            // A train starting under the number is found before one continuing under it.
            EXPECT_EQ(book.find("G1235") == route, c.routes == 1);
            // Reversed in place at the end of the pass, so the book of the next one is built from
            // the other order.
            std::reverse(calls.begin(), calls.end());
        }
    }
}

TEST(SlashNumbers, LookupIgnoresLetterCaseAndFindsEitherHalf)
{
    const auto calls = calls_of(
        {{"北京西", "北京西", "拉萨", "----", "20:00", "Z21"}, {"西宁", "北京西", "拉萨", "14:00", "14:20", "Z21"}});
    const RouteBook book = build_routes(calls);
    const Route* z21 = book.find("Z21");
    ASSERT_NE(z21, nullptr);
    // Z22 appears on no page, yet a number with a slash is found as long as one of its halves is
    // known, whichever side it stands on.
    for (const char* asked : {"z21", "Z21/Z22", "z22/z21"})
        EXPECT_EQ(book.find(asked), z21) << asked;
    // A number must match whole, so the beginning of a known one finds nothing, and neither does a
    // slash with nothing after it.
    EXPECT_EQ(book.find("Z2"), nullptr);
    EXPECT_EQ(book.find("Z21/"), nullptr);
}

TEST(Routes, EveryGeneratedTrainComesBackAsGenerated)
{
    NetworkOptions options;
    options.stations = 120;
    options.trains = 1500;
    const Network network = ostrel::bench::generate_network(options);
    const auto calls = ostrel::bench::network_calls(network);
    // Shuffled: the result must not depend on the order pages were read in.
    std::vector<StationCall> shuffled(calls.rbegin(), calls.rend());
    const RouteBook book = build_routes(shuffled);
    // Equal counts mean that no train was split in two, merged with another or lost.
    EXPECT_EQ(book.routes().size(), network.trains.size());
    for (const NetworkTrain& train : network.trains) {
        const Route* route = book.find(train.number);
        ASSERT_NE(route, nullptr) << train.number;
        EXPECT_EQ(*route, ostrel::bench::route_of(train)) << train.number;
    }
    // Generated times count minutes on from midnight of the starting day, so dividing by 1440
    // gives the day: an arrival at 1450 is day 1.
    const auto past_midnight = std::count_if(network.trains.begin(), network.trains.end(), [](const NetworkTrain& t) {
        return t.stops.back().arrival / (24 * 60) > 0;
    });
    // Guards the test itself: without enough runs past midnight, the comparisons above would say
    // little about days.
    EXPECT_GT(past_midnight, 100);
}

// Day trains over a 12-station line and two runs of over 50 hours along it, one each way, settle exactly; the two
// runs of a line no other train serves come out as they are, every call their times leave unsure named instead.
TEST(Routes, LongRunsOfALineComeBackExactAndOfALonelyLineExactOrNamedAsUnsure)
{
    const Network network = ostrel::bench::generate_network(
        {.stations = 80, .trains = 300, .renumbered = 2, .long_runs = 2, .lines = 1, .lonely_lines = 1});
    const auto calls = ostrel::bench::network_calls(network);
    const RouteBook book = build_routes(std::vector<StationCall>(calls.rbegin(), calls.rend()));
    // Both counters are checked after the loop, so the test cannot pass on a network that happens
    // to hold no long runs.
    int long_served = 0;
    int unsure = 0;
    for (const NetworkTrain& train : network.trains) {
        SCOPED_TRACE(train.number);
        const Route* route = book.find(train.number);
        ASSERT_NE(route, nullptr);
        const bool over_two_days = train.stops.back().arrival - train.stops.front().departure > 50 * 60;
        // A train on a line that others serve must come back exactly, however long it runs; the
        // looser checks further down are for the lonely ones.
        if (!train.lonely) {
            EXPECT_EQ(*route, ostrel::bench::route_of(train));
            long_served += over_two_days;
            continue;
        }
        EXPECT_TRUE(over_two_days);
        const Route exact = ostrel::bench::route_of(train);
        // A placed stop has to equal a true stop as a whole, so a right station on a wrong day
        // fails as well.
        for (const RouteStop& stop : route->stops)
            EXPECT_NE(std::find(exact.stops.begin(), exact.stops.end(), stop), exact.stops.end()) << stop.station;
        EXPECT_EQ(route->stops.size() + route->unplaced.size(), train.stops.size());
        for (const RouteStop& left_out : route->unplaced) {
            // Checked inside the loop because a problem is required only when a call was left out;
            // one message then has to name every such station.
            ASSERT_EQ(route->problems.size(), 1u);
            EXPECT_NE(route->problems[0].find(left_out.station), std::string::npos);
        }
        unsure += !route->unplaced.empty();
    }
    EXPECT_EQ(long_served, 2);
    EXPECT_EQ(unsure, 2);
}

TEST(Routes, APageDisagreeingOnTheEndIsReportedAndTheRouteStaysRight)
{
    // With no renumbered trains, the first train's number is the one its pages carry, which the
    // search through the calls below depends on.
    const Network network =
        ostrel::bench::generate_network({.stations = 60, .trains = 200, .renumbered = 0, .long_runs = 0});
    auto calls = ostrel::bench::network_calls(network);
    const NetworkTrain& train = network.trains.front();
    const std::string& third = train.stops[2].station;
    for (StationCall& call : calls) {
        // Changes a single page of a single train, so the other pages still outvote it on the end.
        if (call.record.train_no == train.number && call.station == third)
            call.record.end_station = "某某站";
    }
    const RouteBook book = build_routes(calls);
    // Starts from the true route and adds just the message, so a change to stops, days or ends
    // caused by the odd page would show up.
    Route expected = ostrel::bench::route_of(train);
    expected.problems = {train.number + "：终到站在" + train.stops.back().station + "与" + third + "的页面上不同"};
    EXPECT_EQ(*book.find(train.number), expected);
}

TEST(TrainsBetween, CallsAtOneThenTheOtherByDepartureTime)
{
    const auto calls = calls_of({
        {"北京西", "北京西", "武汉", "----", "23:00", "Z1"},
        {"郑州东", "北京西", "武汉", "04:00", "04:10", "Z1"},
        {"武汉", "北京西", "武汉", "07:00", "----", "Z1"},
        {"郑州东", "郑州东", "武汉", "----", "06:00", "G2"},
        {"武汉", "郑州东", "武汉", "08:15", "----", "G2"},
        {"武汉", "武汉", "郑州东", "----", "05:00", "G3"}, // the other way
        {"郑州东", "武汉", "郑州东", "07:00", "----", "G3"},
        {"郑州东", "北京西", "广州南", "06:00", "06:05", "G4"}, // never at 武汉
    });
    const RouteBook book = build_routes(calls);
    const auto trains = ostrel::trains_between(book, "郑州东", "武汉");
    // G3 calls at both stations in the wrong order, and G4 was read at 郑州东 only and names another
    // end.
    ASSERT_EQ(trains.size(), 2u);
    // Sorted by time of day, not by minutes since the train set out: Z1 leaves 郑州东 at 04:10 on its
    // second day and still comes before G2 at 06:00.
    EXPECT_EQ(trains[0].route->train_no, "Z1");
    // From the departure at 04:10 to the arrival at 07:00; the wait from 04:00 is not part of the
    // trip.
    EXPECT_EQ(trains[0].minutes, 170);
    EXPECT_EQ(trains[1].route->train_no, "G2");
    EXPECT_EQ(trains[1].minutes, 135);
    EXPECT_TRUE(ostrel::trains_between(book, "武汉", "北京西").empty());
}
