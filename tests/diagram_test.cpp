// SPDX-License-Identifier: MIT
#include "diagram/diagram_file.h"
#include "diagram/diagram_trains.h"
#include "diagram/line_file.h"
#include "diagram/placement.h"
#include "network_generator.h"
#include "support/diagram_file_reader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ostrel::diagram {
namespace {

using bench::NetworkTrain;

// The kilometres stay unset, so the line starts out without any distances; a test that needs them
// fills them in afterwards.
Line line_of(const std::vector<std::string>& names)
{
    Line line;
    line.name = "线";
    for (const std::string& name : names)
        line.stations.push_back({name, std::nullopt});
    return line;
}

// Keeps the trains in the order given, so a test can index its results by the order it wrote them
// in.
RouteBook book_of(const std::vector<NetworkTrain>& trains)
{
    std::vector<Route> routes;
    for (const NetworkTrain& train : trains)
        routes.push_back(bench::route_of(train));
    return RouteBook(std::move(routes));
}

// Takes the bytes through a real file and a separate reader, so a test checks what was stored and
// not the structures it started from. The folder is deleted on return, so the result may not
// depend on the file.
testing::ReadDiagram read_back(const DiagramFile& file)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("线.pyetgr"));
    QFile out(path);
    // EXPECT and not ASSERT, because ASSERT returns no value and this function has to return one.
    // Comparing the sizes catches a short write.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(file.bytes) == file.bytes.size());
    // Closing flushes the buffered bytes; without it the reader could find the file incomplete.
    out.close();
    return testing::read_diagram_file(path);
}

// Times are minutes, with -1 where a train has no arrival or departure. K1 gives two pieces, 甲–乙
// and 乙–丁, because its detour to 支 splits the line at 乙. K3 stays whole: dropping 外 leaves 甲, 丙
// and 丁 in one piece.
TEST(DiagramTrains, ATrainThatLeavesTheLineAndComesBackIsDrawnInPieces)
{
    const PlacedLine line = place_line(line_of({"甲", "乙", "丙", "丁"}), RouteBook());
    // Out to 支 and back to 乙, then on; and one that only stops at 外 between 甲 and 丙, a station the line leaves
    // out.
    const RouteBook book = book_of({
        {"K1", {}, 0, "快速", {{"甲", -1, 60}, {"乙", 80, 82}, {"支", 100, 110}, {"乙", 130, 132}, {"丁", 170, -1}}},
        {"K3", {}, 0, "快速", {{"甲", -1, 60}, {"外", 70, 71}, {"丙", 90, 92}, {"丁", 110, -1}}},
    });
    std::vector<std::string> notes;
    const std::vector<DiagramTrain> trains = trains_on_line(line, book, notes);
    ASSERT_EQ(trains.size(), 2u);
    ASSERT_EQ(trains[0].pieces.size(), 2u);
    EXPECT_EQ(trains[0].pieces[0].calls.size(), 2u);
    EXPECT_EQ(trains[0].pieces[1].calls.size(), 2u);
    // The second piece starts from the return to 乙 at 130, not from the first call there at 80.
    EXPECT_EQ(trains[0].pieces[1].calls[0].arrival, 130);
    EXPECT_EQ(trains[1].pieces.size(), 1u);
    EXPECT_EQ(trains[1].pieces[0].calls.size(), 3u);
    EXPECT_EQ(notes, std::vector<std::string>());
}

TEST(DiagramFile, ATrainWithMoreThanADayBetweenTwoRowsIsNamedAndLeftOut)
{
    Diagram diagram;
    diagram.line = place_line(line_of({"甲", "乙", "丙"}), RouteBook());
    DiagramTrain kept{"K1", "K1", "", "甲", "丙", TrainClass::Express, Direction::Down, {}};
    // Minutes run on past midnight: 1380 is 23:00 and 1500 is 01:00 the next day. The longest gap,
    // 1505 to 2900, is 1395 minutes, just under a day's 1440.
    kept.pieces.push_back({{{0, 1380, 1380, "K1"}, {1, 1500, 1505, "K1"}, {2, 2900, 2900, "K1"}}});
    DiagramTrain long_gap = kept;
    long_gap.numbers = long_gap.down_no = "K3";
    // Arrival becomes 2946, which is 1441 minutes after the departure at 1505: one minute over the
    // limit.
    long_gap.pieces[0].calls[2].arrival = long_gap.pieces[0].calls[2].departure = 1505 + 24 * 60 + 1;
    diagram.trains = {kept, long_gap};
    const DiagramFile file = diagram_file(diagram);
    EXPECT_EQ(file.left_out, std::vector<std::string>{"K3：相邻两站间相隔超过24小时，运行图文件记不下，未写入"});
    const testing::ReadDiagram read = read_back(file);
    EXPECT_EQ(read.broken, QStringList());
    ASSERT_EQ(read.trains.size(), 1u);
    // 2900 lies past two midnights, so getting it back shows that the days survive the round trip.
    EXPECT_EQ(read.trains[0].rows.back().arrival, 2900);
    // Ruler nodes for a pair no train runs: the fixed gap, said in the notes.
    ASSERT_EQ(read.ruler.size(), 2u);
    // The line was placed with an empty book, so K1's own times between these stations do not
    // count towards the ruler.
    EXPECT_EQ(read.ruler[0].seconds, kUnrunGapSeconds);
    EXPECT_TRUE(read.notes.contains(QStringLiteral("甲—乙：没有列车在两站间直接运行"))) << read.notes.toStdString();
}

TEST(DiagramFile, FallingKilometresAreWrittenRisingFromTheFirstStation)
{
    Line line = line_of({"甲", "乙", "丙"});
    line.stations[0].km = 100;
    line.stations[1].km = 62.5;
    line.stations[2].km = 10;
    Diagram diagram;
    diagram.line = place_line(line, RouteBook());
    const testing::ReadDiagram read = read_back(diagram_file(diagram));
    EXPECT_EQ(read.broken, QStringList());
    ASSERT_EQ(read.stations.size(), 3u);
    // Distances are taken from the first station: 100 - 62.5 = 37.5, and 100 - 10 = 90 for the
    // last.
    EXPECT_EQ(read.stations[1].licheng, 37.5);
    EXPECT_EQ(read.stations[2].licheng, 90);
    EXPECT_TRUE(read.ordinate.isEmpty());
}

// The cases cover numbers with a known letter, bare digits told apart by their value, an unlisted
// letter, a letter with no digits and an empty number; the last three all give 未知.
TEST(DiagramFile, TypesAreNamedAsQetrcsDefaultTypesNameThem)
{
    const std::pair<const char*, const char*> cases[] = {
        {"G1", "高速"},   {"D301", "动车组"}, {"C2002", "城际"}, {"Z1", "直达特快"},
        {"T110", "特快"}, {"K1234", "快速"},  {"1461", "普快"},  {"7051", "普客"},
        {"Y501", "旅游"}, {"X12", "未知"},    {"G", "未知"},     {"", "未知"},
    };
    for (const auto& [number, type] : cases)
        EXPECT_EQ(qetrc_type_name(number), type) << number;
}

TEST(LineFile, ReadsQuotedCsvFieldsAndMissingKilometres)
{
    QString error;
    const auto line =
        parse_line_file("站名,里程,对里程,等级,显示,单向站,单线,办客,办货\n\"甲\",\"0\",,3\n乙,,,3\n丙,8.5,,3\n", {},
                        QStringLiteral("“线.csv”"), error);
    ASSERT_TRUE(line) << error.toStdString();
    ASSERT_EQ(line->stations.size(), 3u);
    EXPECT_EQ(line->stations[0].name, "甲");
    EXPECT_EQ(line->stations[0].km, 0.0);
    // An empty field is an unknown distance and must not turn into 0, which is a real one, as 甲
    // shows.
    EXPECT_EQ(line->stations[1].km, std::nullopt);
    EXPECT_EQ(line->stations[2].km, 8.5);
    // A diagram laid out by its ruler keeps order numbers, not km.
    const auto ruled = parse_line_file(R"({"line":{"stations":[{"zhanming":"甲","licheng":0},
        {"zhanming":"乙","licheng":1}]},"config":{"ordinate":"实测标尺"}})",
                                       {}, QStringLiteral("“线.pyetgr”"), error);
    ASSERT_TRUE(ruled) << error.toStdString();
    EXPECT_EQ(ruled->stations[1].km, std::nullopt);
    EXPECT_FALSE(parse_line_file("甲\t一百\n乙\n", {}, QStringLiteral("“线.txt”"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("第1行的里程不是数字"))) << error.toStdString();
}

} // namespace
} // namespace ostrel::diagram
