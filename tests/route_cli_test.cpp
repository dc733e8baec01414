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
#include <map>
#include <memory>

using ostrel::Archive;
using ostrel::bench::Network;
using ostrel::bench::network_time;
using ostrel::bench::NetworkOptions;
using ostrel::bench::NetworkStop;
using ostrel::bench::NetworkTrain;
using ostrel::bench::PageTrain;
using ostrel::testing::CliProcess;
using ostrel::testing::HttpsServer;
using ostrel::testing::Response;
using ostrel::testing::search_target;

namespace {

// Runs the command-line tool as a separate process and compares its exit code, table and messages
// with what the generated trains should give. The RouteCli tests put questions to one archive,
// filled once for the whole suite, while SweptSite serves pages over local HTTPS and has the tool
// sweep them into an archive of its own. Much of the expected text is built from the generator's
// trains rather than from rebuilt routes, so a fault in rebuilding shows as a difference. Times
// are minutes from midnight of the train's first day, negative where a stop has no such time, and
// dividing by this constant gives the day.
constexpr int kDay = 24 * 60;

using ostrel::testing::Finished;

// Starts the tool without a shell, so Chinese station names need no quoting. A failed start or a
// run of over 60 seconds is recorded as a test failure, but the function still returns what it has
// read. The two streams stay apart, so a test can ask for a note on one and an unchanged table on
// the other.
Finished run_cli(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(OSTREL_CLI), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The generator keeps names as UTF-8 std::string while the tool's output is compared as QString;
// this is the bridge between them.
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
        // The first stop has no arrival and the last no departure, so neither has a dwell and both
        // show "----". A stop with arrival 600 and departure 602 shows 2分钟.
        const bool stops_here = s.arrival >= 0 && s.departure >= 0;
        // The day is that of the arrival, or of the departure where there is no arrival: in at
        // 1435 and out at 1445 is day 1435 / 1440 = 0, with a dwell of 10分钟. The first arg() fills
        // %1, the lowest marker, so the later calls must follow in the order of the columns.
        lines += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                     .arg(i + 1)
                     .arg(q(s.station), q(network_time(s.arrival)), q(network_time(s.departure)),
                          stops_here ? QStringLiteral("%1分钟").arg(s.departure - s.arrival) : QStringLiteral("----"),
                          q(ostrel::day_text((s.arrival >= 0 ? s.arrival : s.departure) / kDay)));
    }
    return lines;
}

// Every test of this fixture asks the same archive, so a test that wrote to it would change what
// the others see. The members are static because the suite's set-up and tear-down run without a
// fixture object.
class RouteCli : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // This must come first, because archive_path() reads dir_.
        dir_ = new QTemporaryDir;
        // The fixed seed keeps the trains picked by train_where() the same from run to run. The
        // tests need trains with a second number and trains running for more than a day, hence the
        // last two options.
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
        // A failed assertion returns from this function, so the lines below can use the archive
        // without a null check.
        ASSERT_TRUE(archive) << notice.toStdString();
        ASSERT_TRUE(ostrel::bench::store_network_sweep(*archive, *network_, QStringLiteral("全网"), false, error))
            << error.toStdString();
        // A later sweep left unfinished: the default is the latest finished one.
        ASSERT_TRUE(archive->open_sweep(QStringLiteral("未完"), error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the archive file from disk.
        delete network_;
        delete dir_;
    }
    static QString archive_path() { return dir_->filePath(QStringLiteral("archive.sqlite")); }
    // Adds the shared archive's path to each question, so the tool reads the test's file. The list
    // is taken by value, so the caller's own is not changed.
    static Finished cli(QStringList arguments)
    {
        arguments << QStringLiteral("--archive") << archive_path();
        return run_cli(arguments);
    }
    // Gives the first match in the order of generation. At least one train must match, because the
    // iterator is dereferenced without a check; the reference holds until the suite is torn down.
    static const NetworkTrain& train_where(const std::function<bool(const NetworkTrain&)>& wanted)
    {
        return *std::find_if(network_->trains.begin(), network_->trains.end(), wanted);
    }

    // Both are owned by the suite: created in SetUpTestSuite() and deleted in TearDownTestSuite().
    static QTemporaryDir* dir_;
    static Network* network_;
};

QTemporaryDir* RouteCli::dir_ = nullptr;
Network* RouteCli::network_ = nullptr;

} // namespace

TEST_F(RouteCli, TrainPrintsEveryStopWithTimesDwellAndDay)
{
    // Trains with a second number are left out because the tool prints a note about the change on
    // standard error, and this test wants that stream empty.
    const auto plain = [](const NetworkTrain& t) { return t.second_number.empty(); };
    // One train ends on its first day, one on a later day, and one runs for more than 24 hours.
    // The last two differ: leaving at 1400 and arriving at 1500 passes midnight but takes only 100
    // minutes.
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
    // The multi-argument arg() fills each place a marker occurs, so both numbers are given once
    // though the note shows each of them twice.
    const QString note = QStringLiteral("%1/%2：在%3由%1改为%2\n")
                             .arg(q(train.number), q(train.second_number), q(train.stops[train.change_stop].station));
    // The table and the note must be the same whichever number is asked for; the note does not
    // depend on the number typed. The sweep is named here, where other tests leave the tool to
    // choose it.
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
    // Taking the stops just before and just after the change requires that the change is at
    // neither end of the run.
    const std::string from = changing.stops[changing.change_stop - 1].station;
    const std::string to = changing.stops[changing.change_stop + 1].station;
    // The first two fields are sort keys and the third is the printed row. The key is the single
    // number in use at the starting station, not the joined form such as A/B that the row shows.
    struct Expected {
        int leaves;
        std::string numbers;
        QString line;
    };
    std::vector<Expected> expected;
    for (const NetworkTrain& t : network_->trains) {
        // Gives the end iterator when the train does not call at the station.
        const auto at = [&](const std::string& s) {
            return std::find_if(t.stops.begin(), t.stops.end(), [&](const auto& stop) { return stop.station == s; });
        };
        const auto a = at(from);
        const auto b = at(to);
        // Drops trains that miss either station, run the other way, or end at the first station
        // and so have no departure there.
        if (a == t.stops.end() || b == t.stops.end() || b < a || a->departure < 0)
            continue;
        const std::string numbers = t.second_number.empty() ? t.number : t.number + '/' + t.second_number;
        // The second number applies after the change stop, not at it. With the change at index 4,
        // leaving from index 3 or 4 sorts under the first number and from index 5 under the
        // second.
        const bool second = !t.second_number.empty() && a - t.stops.begin() > static_cast<long>(t.change_stop);
        // The sort key is the time of day: a departure at 1470, on the second day, gives 30 and
        // comes before one at 480. The duration uses the full minutes, so a run past midnight
        // still comes out positive.
        expected.push_back({a->departure % kDay, second ? t.second_number : t.number,
                            QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                                .arg(q(numbers), q(network_time(a->departure)), q(network_time(b->arrival)),
                                     q(ostrel::duration_text(b->arrival - a->departure)), q(t.stops.front().station),
                                     q(t.stops.back().station))});
    }
    // Trains leaving at the same minute are ordered by number, which gives the expected text one
    // fixed order.
    std::sort(expected.begin(), expected.end(), [](const Expected& x, const Expected& y) {
        return x.leaves != y.leaves ? x.leaves < y.leaves : x.numbers < y.numbers;
    });
    QString lines = QStringLiteral("车次\t%1的开点\t%2的到点\t历时\t始发站\t终到站\n").arg(q(from), q(to));
    for (const Expected& e : expected)
        lines += e.line;
    const Finished done = cli({QStringLiteral("--between"), q(from), q(to)});
    EXPECT_EQ(done.exit_code, 0);
    EXPECT_EQ(done.out, lines);
    // Without this, a header with no rows on both sides would pass as equal.
    EXPECT_GE(expected.size(), 1u);
}

TEST_F(RouteCli, WhatIsNotThereIsSaidInChineseWithExitOne)
{
    // The message is looked for within standard error and not compared whole, so a case may give
    // just the telling part.
    struct Case {
        QStringList arguments;
        int exit_code;
        QString message;
    };
    // Exit code 1 is for a proper question the archive cannot answer, and 2 for arguments that do
    // not make a question: a single station for --between, or --train together with --page.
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
        EXPECT_TRUE(done.err.contains(c.message)) << done.err.toStdString();
        // A refused question must leave standard output empty, without so much as a table header.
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
        // The inner block lets go of the archive before the tool opens the same file from another
        // process. The sweep is opened but not finished, so there is none to use by default.
        const auto archive = Archive::open(path, notice);
        ASSERT_TRUE(archive && archive->open_sweep(QStringLiteral("进行中"), error));
    }
    const Finished done = run_cli({QStringLiteral("--train"), QStringLiteral("G1"), QStringLiteral("--archive"), path});
    EXPECT_EQ(done.exit_code, 1);
    EXPECT_EQ(done.err, QStringLiteral("ostrel-cli: 存档中没有已完成的扫描；可用 --sweep 名称 指定一次扫描\n"));
}

// A site serving every station's rows, swept whole into an archive by ostrel-cli with no delay; then ostrel-cli asked
// about that archive.
class SweptSite {
public:
    // Does the whole sweep before returning, so the rows must be complete when passed in. Checks
    // here are EXPECT_ because ASSERT_ returns from the function, which a constructor does not
    // allow.
    explicit SweptSite(const std::map<std::string, std::vector<PageTrain>>& rows)
    {
        const QString ca = folder_.filePath(QStringLiteral("ca.pem"));
        QFile ca_file(ca);
        EXPECT_TRUE(ca_file.open(QIODevice::WriteOnly) && ca_file.write(HttpsServer::test_certificate_pem()) > 0);
        // Closing writes out the buffered certificate before the tool, another process, reads the
        // file.
        ca_file.close();
        QFile list(folder_.filePath(QStringLiteral("stations.txt")));
        EXPECT_TRUE(list.open(QIODevice::WriteOnly));
        for (const auto& [station, page_rows] : rows) {
            // Each station gets its page and its line in the list together, so the sweep asks for
            // exactly the stations the site can answer.
            server_.set_response(search_target(station.c_str()),
                                 Response::page(ostrel::bench::station_page(station, page_rows)));
            list.write(QByteArray::fromStdString(station) + '\n');
        }
        // The list too must be on disk before the tool is given its name.
        list.close();
        // These settings go into the child's environment only; the test process keeps its own.
        // They must be in place before the first cli() call, which hands them over.
        environment_.insert(QStringLiteral("OSTREL_TEST_SOURCE_URL"), server_.base_url());
        environment_.insert(QStringLiteral("OSTREL_TEST_CA_FILE"), ca);
        // cli() waits for the tool to end, so the archive is ready for questions once the
        // constructor returns. Tests must check this exit code before relying on it.
        swept = cli({"--sweep", "全网", "--delay", "0", "-q", "-f", list.fileName()});
    }
    // Runs OSTREL_CLI_FOR_TESTS, not the OSTREL_CLI of run_cli(), with the source address and
    // certificate set above. The same archive is given each time, so questions reach what the
    // sweep stored.
    Finished cli(const QStringList& arguments)
    {
        return CliProcess(QStringLiteral(OSTREL_CLI_FOR_TESTS), QStringList{"--archive", archive()} + arguments,
                          folder_.path(), environment_)
            .wait();
    }
    QString archive() const { return folder_.filePath(QStringLiteral("archive.sqlite")); }
    // Counts the requests received so far, so a test about the sweep reads it before asking
    // anything else.
    std::size_t requests() { return server_.requests().size(); }

    Finished swept;

private:
    QTemporaryDir folder_;
    HttpsServer server_;
    QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
};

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
    // A copy apart from the network: rows can be altered to disagree while the network still says
    // what is true.
    auto rows = ostrel::bench::station_rows(network);
    const NetworkTrain& odd = network.trains.back();
    const std::string& odd_page = odd.stops[1].station;
    // Changes the end station on this one page only; the train's rows on its other pages stay as
    // generated.
    for (PageTrain& row : rows.at(odd_page)) {
        if (row.number == odd.number)
            row.to = "某某站";
    }
    SweptSite site(rows);
    ASSERT_EQ(site.swept.exit_code, 0) << site.swept.err.toStdString();
    // A station skipped or asked for twice would change this count.
    EXPECT_EQ(site.requests(), network.stations.size());

    QString notice;
    QString error;
    const auto opened = Archive::open(site.archive(), notice);
    ASSERT_TRUE(opened);
    const auto sweep = opened->sweep_named(QStringLiteral("全网"), error);
    ASSERT_TRUE(sweep) << error.toStdString();
    const std::vector<ostrel::StationCall> calls = opened->sweep_calls(sweep->id, {}, error);
    const ostrel::RouteBook book = ostrel::build_routes(calls);
    // A train under two numbers counts once, so a run split in two at its change of number would
    // make this too large.
    EXPECT_EQ(book.routes().size(), network.trains.size());
    for (const NetworkTrain& train : network.trains) {
        const ostrel::Route* route = book.find(train.number);
        ASSERT_NE(route, nullptr) << train.number;
        ostrel::Route expected = ostrel::bench::route_of(train);
        // The altered page must not displace the true end station: the route stays as generated
        // and gains one problem naming both pages. Comparing addresses works because odd refers
        // into the same vector.
        if (&train == &odd)
            expected.problems = {odd.number + "：终到站在" + odd.stops.back().station + "与" + odd_page +
                                 "的页面上不同"};
        EXPECT_EQ(*route, expected) << train.number;
    }

    // The same through --train: the route as generated, the disagreement said, not hidden.
    const Finished asked = site.cli({"--train", q(odd.number)});
    EXPECT_EQ(asked.exit_code, 0);
    EXPECT_EQ(asked.out, train_lines(odd));
    EXPECT_EQ(asked.err, q(odd.number + "：终到站在" + odd.stops.back().station + "与" + odd_page + "的页面上不同\n"));
}

namespace {

// Null when the train does not call there. The pointer leads into the train's own stops and is
// good only as long as they are.
const NetworkStop* stop_of(const NetworkTrain& train, const std::string& station)
{
    const auto found = std::find_if(train.stops.begin(), train.stops.end(),
                                    [&](const NetworkStop& s) { return s.station == station; });
    return found == train.stops.end() ? nullptr : &*found;
}

// Two trains from 海口东 round the island back to it: one its page lists twice (leaving, then returning), one it
// lists once with both times.
void add_loop_trains(std::map<std::string, std::vector<PageTrain>>& rows)
{
    const std::string home = "海口东";
    const auto row = [&](const char* number, const char* arrival, const char* departure) {
        return PageTrain{number, "动车", home, home, arrival, departure, 8 * 60, 15 * 60 + 30};
    };
    // Two rows on one page: the start has no arrival and the return no departure.
    rows[home].push_back(row("C7301", "----", "08:00"));
    rows[home].push_back(row("C7301", "15:30", "----"));
    // Here the arrival is the later time: out at 11:00, back at 18:30. Taken as an ordinary stop
    // it would be a wait from 18:30 to 11:00 the next day, 16 hours 30 minutes.
    rows[home].push_back(row("C7303", "18:30", "11:00"));
    // Indexing creates a page for a station the generated network lacks, so the loop's stations
    // are served and swept like the rest.
    rows["文昌"].push_back(row("C7301", "09:00", "09:02"));
    rows["文昌"].push_back(row("C7303", "12:00", "12:02"));
    rows["三亚"].push_back(row("C7301", "11:00", "11:10"));
    rows["三亚"].push_back(row("C7303", "14:00", "14:10"));
}

} // namespace

// Where the fault showed: long runs on a line day trains serve, both ways, come out whole through --train, with the
// 历时 of --between as long as the run; those of a line no other train serves show only what their times settle and
// name the rest; trains returning to their start hold it first and last, and --between to it lists them.
TEST(RouteSweep, LongRunsAndTrainsReturningToTheirStartThroughTrainAndBetween)
{
    const Network network = ostrel::bench::generate_network(
        {.seed = 36, .stations = 40, .trains = 120, .max_stops = 8, .long_runs = 1, .lines = 1, .lonely_lines = 1});
    auto rows = ostrel::bench::station_rows(network);
    add_loop_trains(rows);
    SweptSite site(rows);
    ASSERT_EQ(site.swept.exit_code, 0) << site.swept.err.toStdString();

    std::vector<const NetworkTrain*> served;
    std::vector<const NetworkTrain*> lonely;
    for (const NetworkTrain& t : network.trains) {
        // Only runs of more than 3000 minutes are wanted, parted by whether other trains serve
        // their line.
        if (t.stops.back().arrival - t.stops.front().departure > 50 * 60)
            (t.lonely ? lonely : served).push_back(&t);
    }
    // These must stop the test: the loop below indexes both served trains to find each one's
    // opposite.
    ASSERT_EQ(served.size(), 2u);
    ASSERT_EQ(lonely.size(), 2u);
    for (const NetworkTrain* train : served) {
        SCOPED_TRACE(train->number);
        const Finished done = site.cli({"--train", q(train->number)});
        EXPECT_EQ(done.out, train_lines(*train));
        EXPECT_EQ(done.err, QString());
        const NetworkStop& first = train->stops.front();
        const NetworkStop& last = train->stops.back();
        const Finished between = site.cli({"--between", q(first.station), q(last.station)});
        EXPECT_EQ(between.exit_code, 0);
        // Other trains may be listed between the same stations, so the duration is looked for and
        // not the whole output.
        EXPECT_TRUE(between.out.contains(q(ostrel::duration_text(last.arrival - first.departure))))
            << between.out.toStdString();
        // The other way round it does not go, and the train that does is listed with its own 历时.
        const NetworkStop& a = train->stops[3];
        // The two stops lie inside the run, which must have at least nine. They are asked for in
        // reverse, b before a.
        const NetworkStop& b = train->stops[8];
        const Finished back = site.cli({"--between", q(b.station), q(a.station)});
        EXPECT_FALSE(back.out.contains(q(train->number)));
        const NetworkTrain* other = served[0] == train ? served[1] : served[0];
        const NetworkStop* from = stop_of(*other, b.station);
        const NetworkStop* to = stop_of(*other, a.station);
        ASSERT_TRUE(from && to);
        // The row is matched from the number to the duration, which ties the times to this train
        // and not to another in the list.
        EXPECT_TRUE(back.out.contains(q(other->number + "\t" + network_time(from->departure) + "\t" +
                                        network_time(to->arrival) + "\t" +
                                        ostrel::duration_text(to->arrival - from->departure))))
            << back.out.toStdString();
        EXPECT_EQ(back.err, QString());
    }
    for (const NetworkTrain* train : lonely) {
        SCOPED_TRACE(train->number);
        const Finished done = site.cli({"--train", q(train->number)});
        EXPECT_EQ(done.exit_code, 0);
        // Every line printed is one of the train's as generated; the stations not printed are named.
        const QStringList all = train_lines(*train).split(u'\n');
        const QStringList printed = done.out.split(u'\n', Qt::SkipEmptyParts);
        // The expected text ends in a newline, so its split has an empty last piece that the other
        // skips. With ten stops it has 12 pieces, and fewer than 11 printed means at least one
        // stop was held back.
        EXPECT_LT(printed.size(), all.size() - 1);
        for (const QString& line : printed.mid(1)) {
            // Cuts off 站序, which shifts when earlier stops are left out; the rest of the row must
            // match exactly.
            const QString tail = line.section(u'\t', 1);
            EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const QString& l) {
                return l.section(u'\t', 1) == tail;
            })) << line.toStdString();
        }
        EXPECT_TRUE(done.err.startsWith(q(train->number) + QStringLiteral("："))) << done.err.toStdString();
        for (const NetworkStop& stop : *&train->stops) {
            const bool shown = std::any_of(printed.begin(), printed.end(),
                                           [&](const QString& l) { return l.section(u'\t', 1, 1) == q(stop.station); });
            EXPECT_TRUE(shown || done.err.contains(q(stop.station))) << stop.station;
        }
        const Finished between =
            site.cli({"--between", q(train->stops.front().station), q(train->stops.back().station)});
        EXPECT_EQ(between.exit_code, 0);
        // An order that cannot be settled is no error: the exit code is 0 and the train is named
        // on standard error instead of listed.
        EXPECT_TRUE(between.err.contains(q(train->number + "：经停" + train->stops.front().station + "和" +
                                           train->stops.back().station + "，但两站的先后无法确定，未列出")))
            << between.err.toStdString();
    }
    for (const char* loop : {"C7301", "C7303"}) {
        SCOPED_TRACE(loop);
        const Finished done = site.cli({"--train", loop});
        const QStringList lines = done.out.split(u'\n', Qt::SkipEmptyParts);
        // A header and four stops, since 海口东 counts at both ends. The fixed indexes below depend
        // on this size.
        ASSERT_EQ(lines.size(), 5);
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1\t海口东\t----\t")));
        EXPECT_TRUE(lines[4].startsWith(QStringLiteral("4\t海口东\t")));
        EXPECT_TRUE(lines[4].endsWith(QStringLiteral("\t----\t----\t0")));
        EXPECT_EQ(done.err, QString());
    }
    const Finished home = site.cli({"--between", "三亚", "海口东"});
    // The arrival must be that of the return: 11:10 to 15:30 and 14:10 to 18:30 are both 4小时20分.
    // Taking 海口东 as the start alone would leave both trains out.
    EXPECT_EQ(home.out, QStringLiteral("车次\t三亚的开点\t海口东的到点\t历时\t始发站\t终到站\n"
                                       "C7301\t11:10\t15:30\t4小时20分\t海口东\t海口东\n"
                                       "C7303\t14:10\t18:30\t4小时20分\t海口东\t海口东\n"));
    EXPECT_EQ(home.err, QString());
}
