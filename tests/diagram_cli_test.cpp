// SPDX-License-Identifier: MIT
#include "network_generator.h"
#include "support/cli_process.h"
#include "support/diagram_file_reader.h"
#include "support/https_server.h"
#include "support/station_page.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace ostrel {
namespace {

using bench::Network;
using bench::NetworkStop;
using bench::NetworkTrain;
using testing::CliProcess;
using testing::Finished;
using testing::ReadDiagram;
using testing::ReadRow;

// ostrel-cli draws the pictures beside the .pyetgr, through ostrel-pdf beside it.
constexpr bool kPicturesDrawn = true;

constexpr int kDay = 24 * 60;

NetworkTrain train(std::string number, std::vector<NetworkStop> stops, std::string second = {}, std::size_t change = 0)
{
    return {std::move(number), std::move(second), change, "高速", std::move(stops)};
}

// A line 甲集…庚集 with 辛集 served only by local trains between its neighbours, 壬集 only by trains ending or
// starting there, a branch to 癸集 from 丁集, a train that stops at 丙集 before 乙集, one under two numbers and
// one past midnight.
Network line_network()
{
    Network network;
    network.stations = {"甲集", "乙集", "丙集", "辛集", "丁集", "戊集", "壬集", "己集", "庚集", "癸集"};
    auto& t = network.trains;
    t.push_back(train("G1", {{"甲集", -1, 480},
                             {"乙集", 500, 502},
                             {"丙集", 520, 522},
                             {"丁集", 545, 547},
                             {"戊集", 570, 572},
                             {"己集", 600, 602},
                             {"庚集", 625, -1}}));
    t.push_back(train("G3", {{"甲集", -1, 540},
                             {"乙集", 560, 562},
                             {"丁集", 600, 602},
                             {"戊集", 625, 627},
                             {"己集", 655, 657},
                             {"庚集", 680, -1}}));
    t.push_back(train("G5", {{"甲集", -1, 1380},
                             {"乙集", 1400, 1402},
                             {"丙集", 1420, 1422},
                             {"丁集", 1445, 1447},
                             {"戊集", 1470, 1472},
                             {"己集", 1500, 1502},
                             {"庚集", 1525, -1}}));
    t.push_back(train("G2", {{"庚集", -1, 540},
                             {"己集", 563, 565},
                             {"戊集", 593, 595},
                             {"丁集", 618, 620},
                             {"丙集", 643, 645},
                             {"乙集", 663, 665},
                             {"甲集", 685, -1}}));
    t.push_back(train("G4", {{"庚集", -1, 660},
                             {"己集", 683, 685},
                             {"戊集", 713, 715},
                             {"丁集", 738, 740},
                             {"丙集", 763, 765},
                             {"乙集", 783, 785},
                             {"甲集", 805, -1}}));
    t.push_back(train("C11", {{"丙集", -1, 700}, {"辛集", 712, 713}, {"丁集", 725, -1}}));
    t.push_back(train("C12", {{"丁集", -1, 800}, {"辛集", 812, 813}, {"丙集", 825, -1}}));
    t.push_back(train("C21", {{"甲集", -1, 900}, {"戊集", 990, 992}, {"壬集", 1005, -1}}));
    t.push_back(train("C22", {{"壬集", -1, 1100}, {"己集", 1112, 1114}, {"庚集", 1140, -1}}));
    t.push_back(train("K31", {{"甲集", -1, 300}, {"丁集", 365, 367}, {"癸集", 400, -1}}));
    t.push_back(train("K32", {{"癸集", -1, 420}, {"丁集", 453, 455}, {"甲集", 520, -1}}));
    t.push_back(train("K33", {{"癸集", -1, 600}, {"丁集", 633, 635}, {"庚集", 700, -1}}));
    t.push_back(train("D9", {{"甲集", -1, 200}, {"丙集", 230, 232}, {"乙集", 250, 252}, {"戊集", 300, -1}}));
    t.push_back(train(
        "K101", {{"甲集", -1, 100}, {"乙集", 120, 122}, {"丁集", 160, 165}, {"戊集", 190, 192}, {"庚集", 240, -1}},
        "K102", 2));
    return network;
}

const std::vector<std::string> kFoundLine = {"甲集", "乙集", "丙集", "辛集", "丁集", "戊集", "壬集", "己集", "庚集"};

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The rows a train's calls on the line make, by the format's rules, from the train as generated.
std::vector<ReadRow> expected_rows(const NetworkTrain& train, const std::vector<std::string>& line)
{
    std::vector<ReadRow> rows;
    int day_start = -1;
    for (const NetworkStop& stop : train.stops) {
        if (std::find(line.begin(), line.end(), stop.station) == line.end())
            continue;
        const int arrival = stop.arrival >= 0 ? stop.arrival : stop.departure;
        const int departure = stop.departure >= 0 ? stop.departure : stop.arrival;
        if (day_start < 0)
            day_start = arrival / kDay * kDay;
        rows.push_back({q(stop.station), arrival - day_start, departure - day_start});
    }
    return rows;
}

// The shortest run any train makes between each pair of neighbours, in seconds; 600 for a pair none runs.
std::vector<int> expected_ruler(const Network& network, const std::vector<std::string>& line)
{
    std::vector<int> ruler;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        std::optional<int> shortest;
        for (const NetworkTrain& t : network.trains) {
            for (std::size_t k = 0; k + 1 < t.stops.size(); ++k) {
                const NetworkStop& a = t.stops[k];
                const NetworkStop& b = t.stops[k + 1];
                if (std::set<std::string>{a.station, b.station} != std::set<std::string>{line[i], line[i + 1]})
                    continue;
                const int run =
                    (b.arrival >= 0 ? b.arrival : b.departure) - (a.departure >= 0 ? a.departure : a.arrival);
                shortest = std::min(shortest.value_or(run), run);
            }
        }
        ruler.push_back(shortest.value_or(10) * 60);
    }
    return ruler;
}

bool row_equal(const ReadRow& a, const ReadRow& b)
{
    return a.station == b.station && a.arrival == b.arrival && a.departure == b.departure;
}

class DiagramCli : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new QTemporaryDir;
        network_ = new Network(line_network());
        const QString ca = folder_->filePath(QStringLiteral("ca.pem"));
        QFile ca_file(ca);
        ASSERT_TRUE(ca_file.open(QIODevice::WriteOnly) && ca_file.write(testing::HttpsServer::test_certificate_pem()));
        ca_file.close();
        testing::HttpsServer server;
        QFile list(folder_->filePath(QStringLiteral("stations.txt")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        for (const auto& [station, rows] : bench::station_rows(*network_)) {
            server.set_response(testing::search_target(station.c_str()),
                                testing::Response::page(bench::station_page(station, rows)));
            list.write(QByteArray::fromStdString(station) + '\n');
        }
        list.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OSTREL_TEST_SOURCE_URL"), server.base_url());
        environment.insert(QStringLiteral("OSTREL_TEST_CA_FILE"), ca);
        const Finished swept =
            CliProcess(QStringLiteral(OSTREL_CLI_FOR_TESTS),
                       {"--archive", archive(), "--sweep", "沿线", "--delay", "0", "-q", "-f", list.fileName()},
                       folder_->path(), environment)
                .wait();
        ASSERT_EQ(swept.exit_code, 0) << swept.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete network_;
        delete folder_;
    }
    static QString archive() { return folder_->filePath(QStringLiteral("archive.sqlite")); }

    // ostrel-cli --diagram ARGUMENTS -o OUT, in a folder of the test's own.
    Finished diagram(const QStringList& arguments)
    {
        return CliProcess(QStringLiteral(OSTREL_CLI_FOR_TESTS),
                          QStringList{"--archive", archive(), "--diagram", "-o", out()} + arguments, dir_.path())
            .wait();
    }
    QString out() const { return dir_.filePath(QStringLiteral("出")); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return file.fileName();
    }
    // The written diagram, every rule of the format kept, and the pictures' fate.
    ReadDiagram written(const Finished& done, const QString& name)
    {
        const ReadDiagram read = testing::read_diagram_file(QDir(out()).filePath(name + QStringLiteral(".pyetgr")));
        EXPECT_EQ(read.broken, QStringList()) << name.toStdString();
        if (kPicturesDrawn) {
            EXPECT_EQ(done.exit_code, 0) << done.err.toStdString();
            EXPECT_TRUE(QFile::exists(QDir(out()).filePath(name + QStringLiteral("_运行图.pdf"))));
            EXPECT_TRUE(QFile::exists(QDir(out()).filePath(name + QStringLiteral("_运行图.svg"))));
        } else {
            EXPECT_EQ(done.exit_code, 1);
            EXPECT_TRUE(done.err.endsWith(QStringLiteral("无法写出运行图图片：此版本无法绘制运行图\n")))
                << done.err.toStdString();
        }
        return read;
    }
    // Every train of the network with two or more calls on the line is there once, its rows its calls.
    void expect_trains(const ReadDiagram& read, const std::vector<std::string>& line)
    {
        std::map<QString, const testing::ReadTrain*> by_number;
        for (const testing::ReadTrain& t : read.trains)
            by_number[t.checi.value(0)] = &t;
        std::size_t expected = 0;
        for (const NetworkTrain& t : network_->trains) {
            const std::vector<ReadRow> rows = expected_rows(t, line);
            if (rows.size() < 2)
                continue;
            ++expected;
            const QString number = q(t.second_number.empty() ? t.number : t.number + "/" + t.second_number);
            SCOPED_TRACE(number.toStdString());
            ASSERT_TRUE(by_number.count(number));
            const testing::ReadTrain& got = *by_number[number];
            EXPECT_TRUE(std::equal(rows.begin(), rows.end(), got.rows.begin(), got.rows.end(), row_equal));
            EXPECT_EQ(got.start_station, q(t.stops.front().station));
            EXPECT_EQ(got.end_station, q(t.stops.back().station));
        }
        EXPECT_EQ(read.trains.size(), expected);
    }

    static QTemporaryDir* folder_;
    static Network* network_;
    QTemporaryDir dir_;
};

QTemporaryDir* DiagramCli::folder_ = nullptr;
Network* DiagramCli::network_ = nullptr;

std::vector<QString> names_of(const ReadDiagram& read)
{
    std::vector<QString> names;
    for (const testing::ReadStation& s : read.stations)
        names.push_back(s.name);
    return names;
}

std::vector<QString> qs(const std::vector<std::string>& texts)
{
    std::vector<QString> out;
    for (const std::string& t : texts)
        out.push_back(q(t));
    return out;
}

const testing::ReadTrain* train_named(const ReadDiagram& read, const QString& number)
{
    for (const testing::ReadTrain& t : read.trains) {
        if (t.checi.value(0) == number)
            return &t;
    }
    return nullptr;
}

TEST_F(DiagramCli, FindsTheLineBetweenTwoEndsAndPlacesItByTheRuler)
{
    const Finished done = diagram({"甲集", "庚集"});
    const ReadDiagram read = written(done, QStringLiteral("甲集-庚集"));
    EXPECT_EQ(read.name, QStringLiteral("甲集-庚集"));
    // 辛集 served only by the local trains, 壬集 only by trains ending or starting there; the branch stays off.
    EXPECT_EQ(names_of(read), qs(kFoundLine));
    EXPECT_TRUE(done.err.contains(QStringLiteral("D9：先停丙集后停乙集，与多数列车的次序相反\n")))
        << done.err.toStdString();
    EXPECT_TRUE(done.err.contains(QStringLiteral("癸集：在丁集旁"))) << done.err.toStdString();
    EXPECT_TRUE(
        done.err.startsWith(QStringLiteral("线路“甲集-庚集”：9站，按标尺排列\n站序\t站名\t标尺（分）\n1\t甲集\t0\n")))
        << done.err.toStdString();

    // No km invented: order numbers stand in, and the ruler of the shortest runs places the stations.
    for (std::size_t i = 0; i < read.stations.size(); ++i)
        EXPECT_EQ(read.stations[i].licheng, static_cast<double>(i));
    ASSERT_FALSE(read.ordinate.isEmpty());
    const std::vector<int> ruler = expected_ruler(*network_, kFoundLine);
    ASSERT_EQ(read.ruler.size(), ruler.size());
    for (std::size_t i = 0; i < ruler.size(); ++i) {
        EXPECT_EQ(read.ruler[i].from, q(kFoundLine[i]));
        EXPECT_EQ(read.ruler[i].seconds, ruler[i]) << i;
    }
    EXPECT_TRUE(read.notes.contains(QStringLiteral("按标尺"))) << read.notes.toStdString();

    expect_trains(read, kFoundLine);
    const testing::ReadTrain* renumbered = train_named(read, QStringLiteral("K101/K102"));
    ASSERT_NE(renumbered, nullptr);
    EXPECT_EQ(renumbered->checi, (QStringList{"K101/K102", "K101", "K102"}));
    const testing::ReadTrain* up = train_named(read, QStringLiteral("G2"));
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->checi, (QStringList{"G2", "", "G2"}));
    EXPECT_EQ(up->type, QStringLiteral("高速"));
    // Past midnight the rows go on into the next day, as the editors count it.
    const testing::ReadTrain* late = train_named(read, QStringLiteral("G5"));
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->checi, (QStringList{"G5", "G5", ""}));
    EXPECT_GT(late->rows.back().arrival, kDay);
}

TEST_F(DiagramCli, TakesExactlyTheStationsGivenAndNamesTheFiles)
{
    const std::vector<std::string> line = {"甲集", "丙集", "丁集", "庚集"};
    const Finished done = diagram({"甲集", "丙集", "丁集", "庚集", "--name", "干线"});
    const ReadDiagram read = written(done, QStringLiteral("干线"));
    EXPECT_EQ(names_of(read), qs(line));
    expect_trains(read, line);
    EXPECT_FALSE(QFile::exists(QDir(out()).filePath(QStringLiteral("甲集-庚集.pyetgr"))));
}

TEST_F(DiagramCli, TakesTheLineFromEachKindOfLineFile)
{
    const std::vector<std::string> line = {"甲集", "乙集", "丁集", "戊集", "庚集"};
    const QByteArray pyetgr = R"({"line":{"name":"甲庚线","stations":[{"zhanming":"甲集","licheng":0},
        {"zhanming":"乙集","licheng":12.5},{"zhanming":"丁集","licheng":30},{"zhanming":"戊集","licheng":41},
        {"zhanming":"庚集","licheng":60}]},"trains":[]})";
    const QByteArray several = R"({"lines":[{"name":"别线","stations":[{"zhanming":"甲集","licheng":0},
        {"zhanming":"丙集","licheng":5}]},{"name":"甲庚线","stations":[{"zhanming":"甲集","licheng":0},
        {"zhanming":"乙集","licheng":12.5},{"zhanming":"丁集","licheng":30},{"zhanming":"戊集","licheng":41},
        {"zhanming":"庚集","licheng":60}]}]})";
    const struct {
        const char* file;
        QByteArray bytes;
        QStringList extra;
    } kinds[] = {
        {"线.txt", "甲集\t0\n乙集\t12.5\n\n丁集,30\r\n戊集\t41\n庚集\t60\n", {}},
        {"线.csv",
         "站名,里程,对里程,等级,显示,单向站,单线,办客,办货\n甲集,0,,3,1,0,0,1,1\n乙集,12.5,,3,1,0,0,1,1\n"
         "丁集,30,,3,1,0,0,1,1\n戊集,41,,3,1,0,0,1,1\n庚集,60,,3,1,0,0,1,1\n",
         {}},
        {"线.pyetgr", pyetgr, {}},
        {"线.json", several, {"--line-name", "甲庚线"}},
        {"线.pyetlib", "[" + several.sliced(several.indexOf("{\"name\":\"甲庚线\"")).chopped(2) + "]", {}},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.file);
        const Finished done = diagram(QStringList{"--line", write(kind.file, kind.bytes)} + kind.extra);
        const ReadDiagram read = written(done, QStringLiteral("甲集-庚集"));
        EXPECT_EQ(names_of(read), qs(line));
        const std::vector<double> km = {0, 12.5, 30, 41, 60};
        for (std::size_t i = 0; i < km.size() && i < read.stations.size(); ++i)
            EXPECT_EQ(read.stations[i].licheng, km[i]);
        EXPECT_TRUE(read.ordinate.isEmpty());
        EXPECT_TRUE(done.err.contains(QStringLiteral("按里程排列"))) << done.err.toStdString();
        expect_trains(read, line);
    }
}

TEST_F(DiagramCli, RefusesBadLineInputAndWritesNothing)
{
    QFile large(dir_.filePath(QStringLiteral("大.txt")));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(33 << 20));
    large.close();
    const QByteArray lines = R"({"lines":[{"name":"一","stations":[{"zhanming":"甲集","licheng":0},
        {"zhanming":"乙集","licheng":1}]},{"name":"二","stations":[{"zhanming":"甲集","licheng":0},
        {"zhanming":"丁集","licheng":2}]}]})";
    QByteArray crowded; // small as a file, more stations than any line
    for (int i = 0; i <= 5000; ++i)
        crowded += "站" + QByteArray::number(i) + '\n';
    const struct {
        QStringList arguments;
        int status;
        QString says;
    } cases[] = {
        {{"--line", write("重.txt", "甲集\n乙集\n甲集\n")}, 1, "车站“甲集”在线路中出现了两次"},
        {{"甲集", "乙集", "甲集"}, 1, "车站“甲集”在线路中出现了两次"},
        {{"--line", write("里程.txt", "甲集\t0\n乙集\t10\n丁集\t5\n")}, 1, "里程须沿线严格递增或严格递减"},
        {{"--line", write("平.txt", "甲集\t0\n乙集\t0\n")}, 1, "里程须沿线严格递增或严格递减"},
        {{"--line", write("bom.txt", "\xEF\xBB\xBF甲集\n乙集\n")}, 1, "字节顺序标记"},
        {{"--line", write("gbk.txt", "\xBC\xD7\xBC\xAF\n\xD2\xD2\xBC\xAF\n")}, 1, "不是UTF-8"},
        {{"--line", write("线.json", lines), "--line-name", "三"}, 1, "文件中没有名为“三”的线路；有：一、二"},
        {{"--line", write("两线.json", lines)}, 1, "请用 --line-name 指定一条"},
        {{"--line", write("坏.json", "{\"line\":")}, 1, "不是可读的JSON"},
        {{"--line", large.fileName()}, 1, "文件大于32 MB"},
        {{"--line", write("多.txt", crowded)}, 1, "线路有5001个车站，超过了5000站的上限"},
        {{"--line", dir_.filePath(QStringLiteral("无.txt"))}, 1, "无法打开线路文件"},
        {{"甲集", "庚集", "--name", "甲/庚"}, 2, "线名“甲/庚”不能用作文件名"},
        {{"甲集", "庚集", "--name", ".."}, 2, "不能用作文件名"},
        {{"甲集", "甲集"}, 1, "起站与到站相同"},
        {{"甲集", "某站"}, 1, "扫描“沿线”中没有读过车站某站"},
        {{"甲集"}, 2, "须给出起站 到站"},
        {{"甲集", "庚集", "--sweep", "无此扫描"}, 1, "存档中没有名为“无此扫描”的扫描"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Finished done = diagram(c.arguments);
        EXPECT_EQ(done.exit_code, c.status);
        EXPECT_TRUE(done.err.contains(c.says)) << done.err.toStdString();
        EXPECT_TRUE(QDir(out()).isEmpty()) << QDir(out()).entryList().join(u' ').toStdString();
    }
}

} // namespace
} // namespace ostrel
