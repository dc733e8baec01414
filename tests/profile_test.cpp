// SPDX-License-Identifier: MIT
#include "export/file_size_signal.h"
#include "profile/profile_colours.h"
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
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <span>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ostrel;

namespace {

// The third and fourth fields are the same for every train, since no check here depends on them.
TrainRecord train(std::string no, std::string type, std::string arrival, std::string departure)
{
    return {std::move(no), std::move(type), "甲", "乙", std::move(arrival), std::move(departure)};
}

// With no arrival given, the departure alone decides the hour the train counts in.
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
    // All three parts must be read: "----" and an empty text stop at the first number and give no
    // time. A single-digit hour is accepted, so "7:05" is minute 425.
    if (std::sscanf(time.c_str(), "%d%c%d", &hours, &colon, &minutes) != 3 || colon != ':' || hours > 23)
        return std::nullopt;
    return hours * 60 + minutes;
}

// An ending train counts by its arrival and any other by its departure. The other time is used
// only when the first can't be read, so the result is empty only when both are unreadable.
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
    // G, D and C are at 0, 1 and 2; Z, T and K at 3, 4 and 5 are all brought down to 3, the class
    // they share. Any other first byte, or an empty number, gives 4.
    return at == std::string::npos ? 4 : std::min<std::size_t>(at, 3);
}

// A station of every class, kind and odd time, in no order.
std::vector<TrainRecord> generated_station(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    // The last three prefixes, one of them empty, all belong to the class of other trains.
    const std::vector<std::string> prefixes = {"G", "D", "C", "Z", "T", "K", "", "Y", "S"};
    const std::vector<std::string> types = {"始发车", "终到车", "过路车"};
    const auto time = [&random] {
        // Three draws in twenty give a missing time or one of the day's two ends, which evenly
        // spread minutes would seldom hit. A fourth writes the hour without its leading zero, as
        // in "7:05".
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
    // Large enough for the rare cases to turn up: both times are missing in about one train of
    // 400, so some seven or eight are expected among 3000.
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
        // The indexes must follow the order of the profile's own kinds: starting, ending, passing.
        const std::size_t kind = record.train_type == "始发车" ? 0 : record.train_type == "终到车" ? 1 : 2;
        ++by_kind[*minute / 60][kind];
        timed.emplace_back(*minute, record.train_no);
    }
    EXPECT_EQ(profile.by_class, by_class);
    EXPECT_EQ(profile.by_kind, by_kind);
    EXPECT_EQ(profile.total, records.size());
    EXPECT_EQ(profile.untimed.size(), untimed);
    // Without an untimed train in the sample, the comparison above would hold for a profile that
    // never looked for one.
    ASSERT_GT(untimed, 0u);

    // Byte order is code-point order on UTF-8, and every number here is ASCII.
    std::sort(timed.begin(), timed.end());
    // A class picked out of the sorted list stays sorted by minute and then by number, so its
    // front and back are the first and last train. Of two trains in the same minute, the smaller
    // number is the first and the greater one the last.
    for (std::size_t c = 0; c < kTrainClassCount; ++c) {
        std::vector<std::pair<int, std::string>> of_class;
        std::copy_if(timed.begin(), timed.end(), std::back_inserter(of_class),
                     [c](const auto& t) { return own_class(t.second) == c; });
        // Must stop the test here, because front() and back() on an empty vector are undefined.
        ASSERT_FALSE(of_class.empty());
        EXPECT_EQ(profile.ends[c].first, (TimedTrain{of_class.front().second, of_class.front().first}));
        EXPECT_EQ(profile.ends[c].last, (TimedTrain{of_class.back().second, of_class.back().first}));
    }
    std::map<int, int> per_hour;
    for (const auto& t : timed)
        ++per_hour[t.first / 60];
    // The map runs in order of the hour and max_element keeps the first of equals, so the earliest
    // hour wins a tie.
    const auto busiest = std::max_element(per_hour.begin(), per_hour.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(profile.busiest_hour, busiest->first);
    EXPECT_EQ(profile.busiest_trains.size(), std::size_t(busiest->second));
    int longest = 0;
    // The last train is paired with the first one of the next day. Adding a day before the
    // remainder keeps the result from being negative: from 1439 to 0 is (0 - 1439 + 1440) % 1440 =
    // 1.
    for (std::size_t i = 0; i < timed.size(); ++i)
        longest = std::max(longest, (timed[(i + 1) % timed.size()].first - timed[i].first + kDayMinutes) % kDayMinutes);
    ASSERT_TRUE(profile.longest_gap);
    // Only the length is compared, as several gaps may be equally long; which of them is chosen
    // must merely not depend on the input order, as checked below.
    EXPECT_EQ(profile.longest_gap->minutes, longest);

    // The same trains in another order make the same profile.
    std::vector<TrainRecord> shuffled = records;
    // Equal minutes and equal counts are where the input order could leak into the result, so the
    // fields that name trains are compared again.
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
    // Holds the train before the gap, the one after it, the minutes between them and whether the
    // gap runs over midnight.
    std::optional<TrainGap> gap;
    // Has a default so that a case in which every train has a time can leave it out.
    std::vector<std::string> untimed = {};
};

TEST(StationProfile, Cases)
{
    // The gaps can be checked by hand. In the second case they are 300 to 720 = 420, 720 to 1200 =
    // 480, and 1200 to 300 on the next day = 540, the longest. Where every hour has one train, the
    // earliest is the busiest. Untimed trains come out sorted: Z9 is given before C3 but expected
    // after it.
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
        // Every hour is checked, so a train counted in a wrong hour fails there as well as in the
        // hour it is missing from.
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
    // The letter must match exactly: a lower-case g and a full-width Ｇ both count as other, and so
    // does an empty number, which has no first letter to look at.
    const std::vector<std::pair<std::string, TrainClass>> cases = {
        {"G101", TrainClass::HighSpeed}, {"D3", TrainClass::Multiple}, {"C2001", TrainClass::Intercity},
        {"Z1", TrainClass::Express},     {"T9", TrainClass::Express},  {"K1234", TrainClass::Express},
        {"1461", TrainClass::Other},     {"Y501", TrainClass::Other},  {"", TrainClass::Other},
        {"g1", TrainClass::Other},       {"Ｇ1", TrainClass::Other},
    };
    for (const auto& [no, expected] : cases)
        EXPECT_EQ(train_class(no), expected) << no;
}

TEST(StationProfile, FiguresNameTheirTrains)
{
    const StationProfile profile = station_profile({passing("G1", "06:05"), passing("G9", "22:40"),
                                                    passing("K3", "06:30"), train("Z9", "过路车", "----", "----")});
    // Eight rows in a fixed order. A class with a single train names it as both first and last,
    // and one with none says 无. The gap is from K3 at minute 390 to G9 at 1360, which is 970
    // minutes or 16 hours 10.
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
    // Row 6 is the longest gap. From 00:10 to 23:30 is 1400 minutes within one day, against 40
    // over midnight, so the text has no midnight mark. In the next check 06:00 to 05:10 is 1390
    // minutes and does cross midnight.
    EXPECT_EQ(profile_figures(station_profile({passing("G1", "23:30"), passing("G2", "00:10")}))[6].text,
              "23小时20分，G2 00:10 → G1 23:30");
    EXPECT_EQ(profile_figures(station_profile({passing("G1", "06:00"), passing("G2", "05:10")}))[6].text,
              "23小时10分，G1 06:00 → G2 05:10（跨午夜）");
}

namespace {

// What openpyxl, a reader other than the writer, finds in the profile workbook: the first sheet's values and each
// chart's kind, grouping and series references with their fill.
const char* const kChartReader = R"py(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
out = {"sheets": book.sheetnames, "rows": [], "hour_format": sheet["A2"].number_format, "charts": []}
for row in sheet.iter_rows(values_only=True):
    out["rows"].append(["" if v is None else v for v in row])
for chart in sheet._charts:
    series = []
    for s in chart.series:
        fill = s.spPr.solidFill.srgbClr if s.spPr is not None and s.spPr.solidFill is not None else ""
        fill = getattr(fill, "val", fill)
        series.append({"name": s.tx.strRef.f, "categories": s.cat.numRef.f if s.cat.numRef else s.cat.strRef.f,
                       "values": s.val.numRef.f, "fill": fill})
    out["charts"].append({"type": chart.tagname, "grouping": chart.grouping, "overlap": chart.overlap,
                          "series": series})
print(json.dumps(out, ensure_ascii=False))
)py";

// Runs the script with the workbook's path as its only argument and parses what it prints as one
// JSON object. On failure it records the script's error output and returns an empty object, which
// the caller has to check before reading cells.
QJsonObject read_profile_workbook(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kChartReader), path});
    // waitForFinished is also false when python could not be started, so that case ends here too.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Rows and columns count from 0 with the heading as row 0, so row 1 here is row 2 in the sheet's
// formulas. Numbers come back as text, which lets one comparison serve numbers, words and
// formulas.
QString cell(const QJsonObject& book, int row, int column)
{
    const QJsonValue value = book[u"rows"].toArray()[row].toArray()[column];
    return value.isDouble() ? QString::number(value.toDouble()) : value.toString();
}

} // namespace

TEST(ProfileWorkbook, HourlyTableAsNumbersAndAStackedChartOfEachHalf)
{
    QTemporaryDir folder;
    // Hour 8 gets two passing trains and an ending one, hours 0 and 23 take the ends of the day,
    // and Z8 has no time: it is in the total of 7 but in no row of the table.
    const std::vector<TrainRecord> records = {
        passing("G1", "00:05"),
        passing("G3", "08:10"),
        passing("D5", "08:20"),
        passing("1461", "23:59"),
        train("K9", "终到车", "08:40", "----"),
        train("T2", "始发车", "----", "21:00"),
        train("Z8", "过路车", "----", "----"),
    };
    ASSERT_EQ(export_profile(folder.path(), QStringLiteral("长沙南"), station_profile(records)), std::nullopt);
    const QString path = folder.filePath(QStringLiteral("长沙南_概况.xlsx"));
    const QJsonObject book = read_profile_workbook(path);
    ASSERT_FALSE(book.isEmpty());

    EXPECT_EQ(book[u"sheets"].toArray().first().toString(), QStringLiteral("概况"));
    const QStringList heading = {"时段", "G 高铁", "D 动车", "C 城际", "Z/T/K 直特快",
                                 "其他", "合计",   "始发",   "终到",   "过路"};
    for (int column = 0; column < heading.size(); ++column)
        EXPECT_EQ(cell(book, 0, column), heading[column]);
    // The format shows the number 8 as 08时 while the cell stays a number.
    EXPECT_EQ(book[u"hour_format"].toString(), QStringLiteral("00\"时\""));
    // Hours as numbers; the counts as numbers; the sums as formulas over them.
    EXPECT_EQ(cell(book, 1, 0), QStringLiteral("0"));
    EXPECT_EQ(cell(book, 24, 0), QStringLiteral("23"));
    // Keyed by hour and column. Columns 1 to 5 are the classes and 7 to 9 the kinds, so a timed
    // train appears twice: K9 is in {8, 4} as a Z/T/K train and in {8, 8} as an ending one. Column
    // 6 is the sum and is checked apart.
    const std::map<std::pair<int, int>, int> nonzero = {{{0, 1}, 1},  {{0, 9}, 1},  {{8, 1}, 1}, {{8, 2}, 1},
                                                        {{8, 4}, 1},  {{8, 8}, 1},  {{8, 9}, 2}, {{21, 4}, 1},
                                                        {{21, 7}, 1}, {{23, 5}, 1}, {{23, 9}, 1}};
    for (int hour = 0; hour < kHours; ++hour) {
        for (int column : {1, 2, 3, 4, 5, 7, 8, 9}) {
            const auto at = nonzero.find({hour, column});
            EXPECT_EQ(cell(book, hour + 1, column), QString::number(at == nonzero.end() ? 0 : at->second))
                << hour << " " << column;
        }
        // Hour 0 is in sheet row 2, hence the 2 added: hour 8 must read =SUM(B10:F10).
        EXPECT_EQ(cell(book, hour + 1, 6), QStringLiteral("=SUM(B%1:F%1)").arg(hour + 2));
    }
    EXPECT_EQ(cell(book, 25, 0), QStringLiteral("合计"));
    EXPECT_EQ(cell(book, 25, 1), QStringLiteral("=SUM(B2:B25)"));
    // The summary starts below an empty row. The eight figures follow this line in rows 28 to 35,
    // so the busiest hour, the sixth of them, is in row 33 and the untimed trains are in row 35.
    EXPECT_EQ(cell(book, 27, 0), QStringLiteral("长沙南：共7趟"));
    EXPECT_EQ(cell(book, 33, 0), QStringLiteral("最繁忙"));
    EXPECT_EQ(cell(book, 33, 1), QStringLiteral("08时（08:00–08:59），3趟：G3、D5、K9"));
    EXPECT_EQ(cell(book, 35, 1), QStringLiteral("1趟，不计入各时段：Z8"));

    const QJsonArray charts = book[u"charts"].toArray();
    ASSERT_EQ(charts.size(), 2);
    // In the order of the table's columns, since a series is matched to its fill by position.
    const QStringList class_fills = {"D55E00", "0072B2", "F0E442", "009E73", "CC79A7"};
    const QStringList kind_fills = {"0072B2", "E69F00", "56B4E9"};
    for (int index = 0; index < 2; ++index) {
        const QJsonObject chart = charts[index].toObject();
        EXPECT_EQ(chart[u"type"].toString(), QStringLiteral("barChart"));
        EXPECT_EQ(chart[u"grouping"].toString(), QStringLiteral("stacked"));
        const QStringList& fills = index == 0 ? class_fills : kind_fills;
        const QJsonArray series = chart[u"series"].toArray();
        // Must hold before the loop, which uses the series' index to look up its fill.
        ASSERT_EQ(series.size(), fills.size());
        for (int s = 0; s < series.size(); ++s) {
            // The first chart takes columns B to F. The second starts six further on, at H, and
            // runs to J, leaving out the sums in G, which would double the height of a stacked
            // column.
            const QString column = QChar(u'B' + (index == 0 ? s : 6 + s));
            const QJsonObject one = series[s].toObject();
            EXPECT_EQ(one[u"name"].toString(), QStringLiteral("'概况'!$%1$1").arg(column));
            EXPECT_EQ(one[u"categories"].toString(), QStringLiteral("'概况'!$A$2:$A$25"));
            EXPECT_EQ(one[u"values"].toString(), QStringLiteral("'概况'!$%1$2:$%1$25").arg(column));
            EXPECT_EQ(one[u"fill"].toString(), fills[s]);
        }
    }
}

TEST(ProfileWorkbook, RefusesANameOutsideTheFolderAndKeepsTheOldFileOnFailure)
{
    QTemporaryDir folder;
    const StationProfile profile = station_profile({passing("G1", "08:00")});
    // The error text has to name the file that was refused, and nothing may have been written in
    // the folder.
    const auto refused = export_profile(folder.path(), QStringLiteral("../长沙"), profile);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("_概况.xlsx"), std::string::npos);
    EXPECT_TRUE(ostrel::testing::entries(folder.path()).isEmpty());

    // Over a file-size limit, in a child of its own: the old workbook stays as it was and nothing is left beside it.
    ASSERT_EQ(export_profile(folder.path(), QStringLiteral("长沙"), profile), std::nullopt);
    const QString path = folder.filePath(QStringLiteral("长沙_概况.xlsx"));
    const QByteArray before = ostrel::testing::contents(path);
    // A file-size limit holds for the whole process, and a lowered hard limit can't be raised
    // again without privilege, so setting it in the test process would affect the tests that
    // follow.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{4096, 4096};
        // A write past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored the write fails with an error instead, and that is the path being tested.
        ignore_file_size_signal(); // as the programs do at start-up
        // True only if the limit was set and the export reported an error. The profile written
        // here is empty, unlike the first one, so a replaced workbook would differ in its
        // contents.
        const bool failed = setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                            export_profile(folder.path(), QStringLiteral("长沙"), station_profile({})).has_value();
        // _exit runs no destructors, so the child's copy of the temporary folder object does not
        // delete the folder the parent still checks. It also keeps the child from going on with
        // the remaining tests.
        _exit(failed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal fails the first half, so a crash is not taken for a refused
    // export.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the export did not fail over the limit";
    EXPECT_EQ(ostrel::testing::contents(path), before);
    EXPECT_EQ(ostrel::testing::entries(folder.path()), QStringList{QStringLiteral("长沙_概况.xlsx")});
}

// LibreOffice draws the native chart when it prints the sheet: the columns' colours are on the page.
TEST(ProfileWorkbook, LibreOfficePrintsTheChartInItsColours)
{
    QTemporaryDir folder;
    std::vector<TrainRecord> records;
    // One train of each class in each of 18 hours, so every class fills the same area of the chart
    // and no colour is scarce on the page.
    for (int hour = 5; hour < 23; ++hour) {
        for (const char* letter : {"G", "D", "C", "K", ""})
            records.push_back(passing(letter + std::to_string(hour), std::to_string(hour) + ":15"));
    }
    ASSERT_EQ(export_profile(folder.path(), QStringLiteral("武汉"), station_profile(records)), std::nullopt);
    QProcess office;
    // A user profile inside the temporary folder keeps the run apart from the user's own settings
    // and from a LibreOffice that is already open.
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("-env:UserInstallation=file://") + folder.filePath(QStringLiteral("office")),
                  QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                  QStringLiteral("--outdir"), folder.path(), folder.filePath(QStringLiteral("武汉_概况.xlsx"))});
    ASSERT_TRUE(office.waitForFinished(180000)) << "soffice did not finish";
    const QString pdf = folder.filePath(QStringLiteral("武汉_概况.pdf"));
    // The PDF itself is looked for, since a finished process does not show that anything was
    // converted.
    ASSERT_TRUE(QFileInfo::exists(pdf)) << office.readAllStandardError().toStdString();
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                 pdf, folder.filePath(QStringLiteral("page"))}),
              0);
    // Found by a pattern because pdftoppm pads the page number according to the length of the
    // document: page-1.png or page-01.png.
    const QStringList pages = QDir(folder.path()).entryList({QStringLiteral("page*.png")});
    ASSERT_EQ(pages.size(), 1);
    const QImage page(folder.filePath(pages.first()));
    // Pixels counted by colour with the alpha byte masked off, so each distinct colour is compared
    // only once for each expected fill.
    std::map<QRgb, int> seen;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x)
            ++seen[page.pixel(x, y) & 0xFFFFFF];
    }
    for (const std::uint32_t colour : {0xD55E00u, 0x0072B2u, 0xF0E442u, 0x009E73u, 0xCC79A7u}) {
        int near = 0;
        for (const auto& [rgb, count] : seen) {
            const QColor a(rgb);
            const QColor b = QColor::fromRgb(QRgb(colour));
            // The three channel differences together must stay under 24, which allows for small
            // shifts in conversion and drawing: 0xD55E00 still matches 0xD86005, as 3 + 2 + 5 is
            // 10.
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24)
                near += count;
        }
        EXPECT_GT(near, 50) << std::hex << colour;
    }
}

namespace {

// Undoes the sRGB encoding and gives light from 0 to 1. The matrices below work on linear light,
// so applying them to the stored channel values would give wrong colours.
double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double encoded(double c)
{
    // Needed because the matrices have negative entries and entries above 1: pure red under the
    // first of them gives -0.0039 for blue, which becomes 0.
    c = std::clamp(c, 0.0, 1.0);
    return 255 * (c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055);
}

using Matrix = std::array<std::array<double, 3>, 3>;

// A colour as seen with a kind of colour blindness (Machado, Oliveira and Fernandes 2009, full severity).
std::array<double, 3> seen(std::uint32_t rgb, const Matrix& m)
{
    // Red, green and blue from 0xRRGGBB; the shift binds tighter than the mask, so no brackets are
    // needed.
    const std::array<double, 3> v = {linear(rgb >> 16 & 0xFF), linear(rgb >> 8 & 0xFF), linear(rgb & 0xFF)};
    std::array<double, 3> out{};
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = encoded(m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2]);
    return out;
}

// The smallest straight-line distance between any two of the colours as seen through the matrix,
// in channel steps of 0 to 255. With fewer than two colours there is no pair and the starting
// value of 1e9 comes back, which would pass any lower bound.
double closest_pair(std::span<const std::uint32_t> colours, const Matrix& m)
{
    double closest = 1e9;
    for (std::size_t a = 0; a < colours.size(); ++a) {
        for (std::size_t b = a + 1; b < colours.size(); ++b) {
            const auto x = seen(colours[a], m);
            const auto y = seen(colours[b], m);
            closest = std::min(closest, std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]));
        }
    }
    return closest;
}

} // namespace

TEST(ProfileColours, StayApartForColourBlindEyes)
{
    // Each row of the three matrices adds up to 1 but for rounding, so greys stay as they are and
    // only hues move; a mistyped entry would break that sum.
    const Matrix protan = {
        {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
    const Matrix deutan = {
        {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
    const Matrix tritan = {
        {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};
    // The measure tells a common red and green apart from the rest: as a deuteranope sees them, they come close.
    const std::array<std::uint32_t, 2> red_green = {0xD62728, 0x2CA02C};
    ASSERT_LT(closest_pair(red_green, deutan), 40);
    // Spans let the two palettes share the loop whatever their lengths. Each is measured by
    // itself, so a class colour may equal a kind colour, as 0x0072B2 does in the workbook's
    // charts.
    for (const auto& colours :
         {std::span<const std::uint32_t>(kClassColours), std::span<const std::uint32_t>(kKindColours)}) {
        EXPECT_GE(closest_pair(colours, protan), 40);
        EXPECT_GE(closest_pair(colours, deutan), 40);
        EXPECT_GE(closest_pair(colours, tritan), 25);
    }
}
