// SPDX-License-Identifier: MIT
#include "archive/archive.h"
#include "network_archive.h"
#include "network_generator.h"
#include "profile/profile_figures.h"
#include "routes/route_book.h"
#include "routes/route_text.h"
#include "support/cli_process.h"
#include "support/https_server.h"
#include "support/station_page.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using ostrel::Archive;
using ostrel::bench::Network;
using ostrel::bench::network_time;
using ostrel::bench::NetworkOptions;
using ostrel::bench::NetworkTrain;
using ostrel::bench::PageTrain;
using ostrel::testing::CliProcess;
using ostrel::testing::HttpsServer;
using ostrel::testing::Response;
using ostrel::testing::search_target;

namespace {

// Runs the command-line program as a separate process and compares its exit code, output and error
// text with lines worked out from a generated train network. The RouteCli tests share one archive,
// filled once with that network as a finished sweep, and only look things up in it. The last test
// instead serves the network's pages over HTTPS, lets the program sweep them, and rebuilds the
// routes from the resulting archive. Times are minutes that keep counting past midnight, so
// dividing by kDay gives the day and the remainder gives the time of day.
constexpr int kDay = 24 * 60;

using ostrel::testing::Finished;

// Waits up to 60 seconds and collects both output streams as UTF-8. The check is an EXPECT because
// a fatal gtest assertion cannot be used in a function that returns a value.
Finished run_cli(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(OSTREL_CLI), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// What --train prints for a generated train.
QString train_lines(const NetworkTrain& train)
{
    QString lines = QStringLiteral("站序\t站名\t到点\t开点\t停留\t日\n");
    for (std::size_t i = 0; i < train.stops.size(); ++i) {
        const auto& s = train.stops[i];
        // A negative minute means the stop has no such time, as with the arrival at the first
        // station. A dwell is printed only when both exist: 600 and 605 give 5分钟, otherwise
        // dashes.
        const bool stops_here = s.arrival >= 0 && s.departure >= 0;
        // The day is counted from the arrival, or from the departure where there is no arrival.
        // Minute 1500 falls on day 1, since 1500 / 1440 is 1, and minute 600 on day 0.
        lines += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                     .arg(i + 1)
                     .arg(q(s.station), q(network_time(s.arrival)), q(network_time(s.departure)),
                          stops_here ? QStringLiteral("%1分钟").arg(s.departure - s.arrival) : QStringLiteral("----"),
                          q(ostrel::day_text((s.arrival >= 0 ? s.arrival : s.departure) / kDay)));
    }
    return lines;
}

// Holds the archive folder and the network in static members, so generating and storing 400 trains
// happens once for the suite. The tests must leave both unchanged, because later ones read the
// same data.
class RouteCli : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Created first, since archive_path needs the folder. The archive opened below is local to
        // this function and is released before a test starts the program on the same file.
        dir_ = new QTemporaryDir;
        // The fixed seed gives the same network on each run. The tests search it for renumbered
        // trains and for runs longer than a day, so changed options must still produce both.
        network_ = new Network(ostrel::bench::generate_network({.seed = 7,
                                                                .stations = 50,
                                                                .trains = 400,
                                                                .min_stops = 3,
                                                                .max_stops = 12,
                                                                .renumbered = 4,
                                                                .long_runs = 2}));
        QString notice;
        QString error;
        const auto archive = Archive::open(archive_path(), notice);
        ASSERT_TRUE(archive) << notice.toStdString();
        ASSERT_TRUE(ostrel::bench::store_network_sweep(*archive, *network_, QStringLiteral("全网"), false, error))
            << error.toStdString();
        // A later sweep left unfinished: the default is the latest finished one.
        ASSERT_TRUE(archive->open_sweep(QStringLiteral("未完"), error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete network_;
        // Deleting the QTemporaryDir also removes the folder on disk, with the archive in it.
        delete dir_;
    }
    static QString archive_path() { return dir_->filePath(QStringLiteral("archive.sqlite")); }
    // Takes the list by value, so the shared archive option is appended to a copy and the caller's
    // arguments stay as they were.
    static Finished cli(QStringList arguments)
    {
        arguments << QStringLiteral("--archive") << archive_path();
        return run_cli(arguments);
    }
    // Returns the first train that fits. The network must hold one, because the search result is
    // dereferenced directly.
    static const NetworkTrain& train_where(const std::function<bool(const NetworkTrain&)>& wanted)
    {
        return *std::find_if(network_->trains.begin(), network_->trains.end(), wanted);
    }

    static QTemporaryDir* dir_;
    static Network* network_;
};

QTemporaryDir* RouteCli::dir_ = nullptr;
Network* RouteCli::network_ = nullptr;

} // namespace

TEST_F(RouteCli, TrainPrintsEveryStopWithTimesDwellAndDay)
{
    // Leaves out renumbered trains, which print a note to the error stream, while this test
    // expects that stream to be empty.
    const auto plain = [](const NetworkTrain& t) { return t.second_number.empty(); };
    // Three lengths of run: arriving on the first day, arriving on a later day, and travelling for
    // more than 24 hours. The last two differ: leaving at minute 1300 and arriving at 1500 crosses
    // midnight but takes only 200 minutes.
    const NetworkTrain* trains[] = {
        &train_where([&](const NetworkTrain& t) { return plain(t) && t.stops.back().arrival < kDay; }),
        &train_where([&](const NetworkTrain& t) { return plain(t) && t.stops.back().arrival >= kDay; }),
        &train_where([&](const NetworkTrain& t) {
            return plain(t) && t.stops.back().arrival - t.stops.front().departure > kDay;
        }),
    };
    for (const NetworkTrain* train : trains) {
        SCOPED_TRACE(train->number);
        const Finished done = cli({QStringLiteral("--train"), q(train->number)});
        EXPECT_EQ(done.exit_code, 0);
        EXPECT_EQ(done.out, train_lines(*train));
        EXPECT_EQ(done.err, QString());
    }
}

TEST_F(RouteCli, ATrainUnderTwoNumbersIsOneRouteByEitherNumber)
{
    const NetworkTrain& train = train_where([](const NetworkTrain& t) { return !t.second_number.empty(); });
    // Each number appears twice in the pattern, and one argument fills both of its places. The
    // note is expected on the error stream, so the table on standard output is the same for either
    // number.
    const QString note = QStringLiteral("%1/%2：在%3由%1改为%2\n")
                             .arg(q(train.number), q(train.second_number), q(train.stops[train.change_stop].station));
    for (const std::string& number : {train.number, train.second_number}) {
        const Finished done = cli({QStringLiteral("--train"), q(number), QStringLiteral("--sweep"), "全网"});
        EXPECT_EQ(done.exit_code, 0);
        EXPECT_EQ(done.out, train_lines(train));
        EXPECT_EQ(done.err, note);
    }
}

TEST_F(RouteCli, BetweenListsTrainsCallingAtOneThenTheOtherByDeparture)
{
    // Either side of a number change, so that one train is seen under a number at each.
    const NetworkTrain& changing = train_where([](const NetworkTrain& t) { return !t.second_number.empty(); });
    // Needs a stop on both sides of the change, so change_stop must be neither the first nor the
    // last index.
    const std::string from = changing.stops[changing.change_stop - 1].station;
    const std::string to = changing.stops[changing.change_stop + 1].station;
    struct Expected {
        int leaves;
        std::string numbers;
        QString line;
    };
    std::vector<Expected> expected;
    for (const NetworkTrain& t : network_->trains) {
        // Finds the train's first call at a station, or the end iterator when it does not call
        // there.
        const auto at = [&](const std::string& s) {
            return std::find_if(t.stops.begin(), t.stops.end(), [&](const auto& stop) { return stop.station == s; });
        };
        const auto a = at(from);
        // Drops trains that miss either station, reach them in the opposite order, or have no
        // departure from the first one because they end there.
        const auto b = at(to);
        if (a == t.stops.end() || b == t.stops.end() || b < a || a->departure < 0)
            continue;
        const std::string numbers = t.second_number.empty() ? t.number : t.number + '/' + t.second_number;
        // The second number applies only after the change stop. With the change at index 3,
        // boarding at index 2 or 3 sorts under the first number and at index 4 under the second.
        // The printed line shows both numbers in each case.
        const bool second = !t.second_number.empty() && a - t.stops.begin() > static_cast<long>(t.change_stop);
        // The sort key is the time of day, so a departure at minute 1500 counts as 60 and comes
        // early in the list. The duration uses the unreduced minutes and stays right across
        // midnight.
        expected.push_back({a->departure % kDay, second ? t.second_number : t.number,
                            QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                                .arg(q(numbers), q(network_time(a->departure)), q(network_time(b->arrival)),
                                     q(ostrel::duration_text(b->arrival - a->departure)), q(t.stops.front().station),
                                     q(t.stops.back().station))});
    }
    // Equal departure times are ordered by the number in use at the boarding station, which the
    // program's output has to follow too.
    std::sort(expected.begin(), expected.end(), [](const Expected& x, const Expected& y) {
        return x.leaves != y.leaves ? x.leaves < y.leaves : x.numbers < y.numbers;
    });
    QString lines = QStringLiteral("车次\t%1的开点\t%2的到点\t历时\t始发站\t终到站\n").arg(q(from), q(to));
    for (const Expected& e : expected)
        lines += e.line;
    const Finished done = cli({QStringLiteral("--between"), q(from), q(to)});
    EXPECT_EQ(done.exit_code, 0);
    EXPECT_EQ(done.out, lines);
    // The changing train itself qualifies, so an empty list would mean that the filter above is
    // wrong and the comparison proved nothing.
    EXPECT_GE(expected.size(), 1u);
}

TEST_F(RouteCli, WhatIsNotThereIsSaidInChineseWithExitOne)
{
    struct Case {
        QStringList arguments;
        int exit_code;
        QString message;
    };
    // Exit code 1 stands for something the archive does not hold, and 2 for arguments that cannot
    // be used together or are incomplete.
    const Case cases[] = {
        {{"--train", "G0"}, 1, "ostrel-cli: 扫描“全网”中没有车次G0\n"},
        {{"--train", "G0", "--sweep", "别的"}, 1, "ostrel-cli: 存档中没有名为“别的”的扫描\n"},
        {{"--between", "不存在", q(network_->stations.front())}, 1, "ostrel-cli: 扫描“全网”中没有读过车站不存在\n"},
        {{"--between", "北京西"}, 2, "--between 须给出两个站名：起站 到站"},
        {{"--train", "G1", "--page", "x.html"}, 2, "不能与 --page 同用"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Finished done = cli(c.arguments);
        EXPECT_EQ(done.exit_code, c.exit_code);
        // Looks for the message within the error text, because the two cases with exit code 2 give
        // only a fragment of what is printed.
        EXPECT_TRUE(done.err.contains(c.message)) << done.err.toStdString();
        EXPECT_EQ(done.out, QString());
    }
}

TEST(RouteCliArchive, WithoutAFinishedSweepSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    QString notice;
    QString error;
    {
        // The inner block releases the archive before the program opens it. The sweep is opened
        // and left unfinished, so there is none to fall back on when --sweep is not given.
        const auto archive = Archive::open(path, notice);
        ASSERT_TRUE(archive && archive->open_sweep(QStringLiteral("进行中"), error));
    }
    const Finished done = run_cli({QStringLiteral("--train"), QStringLiteral("G1"), QStringLiteral("--archive"), path});
    EXPECT_EQ(done.exit_code, 1);
    EXPECT_EQ(done.err, QStringLiteral("ostrel-cli: 存档中没有已完成的扫描；可用 --sweep 名称 指定一次扫描\n"));
}

// The whole way a user goes: a generated network's pages served by the local site, swept through ostrel-cli with no
// delay, then every route rebuilt from the archive. One page disagrees with its neighbours on a train's end station.
TEST(RouteSweep, EveryRouteOfASweptNetworkComesBackAsGenerated)
{
    const Network network = ostrel::bench::generate_network({.seed = 28,
                                                             .stations = 300,
                                                             .trains = 2000,
                                                             .min_stops = 4,
                                                             .max_stops = 12,
                                                             .renumbered = 8,
                                                             .long_runs = 4});
    auto rows = ostrel::bench::station_rows(network);
    const NetworkTrain& odd = network.trains.back();
    // The second stop is never the end of this train, as each has at least four stops. Its page
    // can therefore name a wrong end station while the stop itself and its times stay correct.
    const std::string& odd_page = odd.stops[1].station;
    for (PageTrain& row : rows.at(odd_page)) {
        if (row.number == odd.number)
            row.to = "某某站";
    }
    QTemporaryDir folder;
    const QString ca = folder.filePath(QStringLiteral("ca.pem"));
    QFile ca_file(ca);
    ASSERT_TRUE(ca_file.open(QIODevice::WriteOnly) && ca_file.write(HttpsServer::test_certificate_pem()) > 0);
    // Closing flushes the certificate to disk, where the separate process has to read it.
    ca_file.close();
    HttpsServer server;
    QFile list(folder.filePath(QStringLiteral("stations.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // One loop fills both the server and the station list, so each name the sweep reads has a page
    // waiting for it.
    for (const auto& [station, page_rows] : rows) {
        server.set_response(search_target(station.c_str()),
                            Response::page(ostrel::bench::station_page(station, page_rows)));
        list.write(QByteArray::fromStdString(station) + '\n');
    }
    // Written lines may still sit in the buffer, so the list is closed before its name is handed
    // to the program.
    list.close();
    // Starts from the current environment, so the child process keeps what it needs to run, and
    // adds the local site's address and certificate.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OSTREL_TEST_SOURCE_URL"), server.base_url());
    environment.insert(QStringLiteral("OSTREL_TEST_CA_FILE"), ca);
    const QString archive = folder.filePath(QStringLiteral("archive.sqlite"));
    // Puts the same archive in front of the arguments each time, so the later --train call reads
    // what the sweep stored.
    const auto cli = [&](const QStringList& arguments) {
        return CliProcess(QStringLiteral(OSTREL_CLI_FOR_TESTS), QStringList{"--archive", archive} + arguments,
                          folder.path(), environment)
            .wait();
    };
    const Finished swept = cli({"--sweep", "全网", "--delay", "0", "-q", "-f", list.fileName()});
    ASSERT_EQ(swept.exit_code, 0) << swept.err.toStdString();
    // One request for each station: none was skipped, and none was fetched twice.
    EXPECT_EQ(server.requests().size(), network.stations.size());

    QString notice;
    QString error;
    const auto opened = Archive::open(archive, notice);
    ASSERT_TRUE(opened);
    const auto sweep = opened->sweep_named(QStringLiteral("全网"), error);
    ASSERT_TRUE(sweep) << error.toStdString();
    const std::vector<ostrel::StationCall> calls = opened->sweep_calls(sweep->id, {}, error);
    const ostrel::RouteBook book = ostrel::build_routes(calls);
    // A renumbered train counts once in the network, so equal sizes also show that its two numbers
    // were joined into one route.
    EXPECT_EQ(book.routes().size(), network.trains.size());
    for (const NetworkTrain& train : network.trains) {
        const ostrel::Route* route = book.find(train.number);
        ASSERT_NE(route, nullptr) << train.number;
        ostrel::Route expected = ostrel::bench::route_of(train);
        // Compares addresses, since odd refers to an element of this same vector. Only that train
        // is given an expected problem, so a complaint about another one fails the comparison
        // below.
        if (&train == &odd)
            expected.problems = {odd.number + "：终到站在" + odd.stops.back().station + "与" + odd_page +
                                 "的页面上不同"};
        EXPECT_EQ(*route, expected) << train.number;
    }

    // The same through --train: the route as generated, the disagreement said, not hidden.
    const Finished asked = cli({"--train", q(odd.number)});
    // A disagreement between pages does not make the lookup fail. The program still exits with 0
    // and prints the stops as generated, with the warning on the error stream.
    EXPECT_EQ(asked.exit_code, 0);
    EXPECT_EQ(asked.out, train_lines(odd));
    EXPECT_EQ(asked.err, q(odd.number + "：终到站在" + odd.stops.back().station + "与" + odd_page + "的页面上不同\n"));
}
