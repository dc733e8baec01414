// SPDX-License-Identifier: MIT
#include "archive/archive.h"
#include "lookup/schedule_parser.h"
#include "network_revision.h"
#include "support/cli_process.h"
#include "support/files.h"
#include "support/https_server.h"
#include "support/station_page.h"
#include "support/workbook_reader.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace ostrel {
namespace {

using bench::Network;

// The exit code starts at -1, so a value that was never filled in cannot pass for success.
struct Finished {
    int exit_code = -1;
    QString out;
    QString err;
};

Finished run_cli(QStringList arguments, const QString& folder)
{
    QProcess cli;
    // Relative paths in the arguments, such as the output folder 出, resolve inside the test's own
    // folder.
    cli.setWorkingDirectory(folder);
    cli.start(QStringLiteral(OSTREL_CLI), arguments);
    // A fatal assertion needs a function returning void, so this one only records the failure and
    // goes on. The wait also ends with false if the program could not be started.
    EXPECT_TRUE(cli.waitForFinished(120000));
    // The exit code means something only after a normal exit, so a crash is reported separately.
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
            QString::fromUtf8(cli.readAllStandardError())};
}

// Nine columns separated by tabs. The listed helper relies on their positions, so a change here
// must be carried over to the indexes there.
const QString kHeading = QStringLiteral("类别\t车次\t原车次\t始发站\t终到站\t原始发站\t原终到站\t变化\t车站数");

// Each station's records as its page gives them.
std::map<std::string, std::vector<TrainRecord>> records_by_station(const Network& network)
{
    std::map<std::string, std::vector<TrainRecord>> records;
    // Indexing creates an empty entry, so a station where no train calls still appears in the map
    // and is stored as a read without trains.
    for (const std::string& station : network.stations)
        records[station];
    // The loop variable is not const, so each record can be moved out of the temporary list, which
    // lives until the loop ends.
    for (StationCall& call : bench::network_calls(network))
        records[call.station].push_back(std::move(call.record));
    return records;
}

// A finished sweep of the network stored as a sweep run stores it: every station read, except those failing.
void store_sweep(Archive& archive, const QString& name, const Network& network,
                 const std::set<std::string>& failing = {}, const std::set<std::string>& missing = {})
{
    QString error;
    // The steps follow a sweep's life: open it by name, add its stations, settle each one as read
    // or failed, then mark it finished. The id found here ties the later calls together.
    const std::optional<SweepInfo> sweep = archive.open_sweep(name, error);
    ASSERT_TRUE(sweep) << error.toStdString();
    QStringList stations;
    for (const std::string& station : network.stations) {
        // A missing station is never part of the sweep, while a failing one is listed and then
        // marked. The comparison reports the two with different reasons.
        if (!missing.contains(station))
            stations.append(QString::fromStdString(station));
    }
    ASSERT_TRUE(archive.add_sweep_stations(sweep->id, stations, error)) << error.toStdString();
    for (auto& [station, records] : records_by_station(network)) {
        const QString name_of = QString::fromStdString(station);
        if (missing.contains(station))
            continue;
        // A failed station gets its reason and no read. The text 网络超时 comes back in the program's
        // list of stations left out.
        if (failing.contains(station)) {
            ASSERT_TRUE(archive.mark_sweep_failed(sweep->id, name_of, QStringLiteral("网络超时"), error));
            continue;
        }
        // Each station's page is a short placeholder with its name; the trains are handed over as
        // records and are not parsed from it.
        const ReadToStore read{name_of, QDateTime::currentDateTimeUtc(), QStringLiteral("https://example.test/"),
                               QByteArray("<html>") + station.c_str(), std::move(records)};
        ASSERT_TRUE(archive.store_in_sweep(sweep->id, read, error)) << error.toStdString();
    }
    // Comes last, after every station is settled. Without it, the comparison would refuse the
    // sweep as not finished.
    ASSERT_TRUE(archive.set_sweep_finished(sweep->id, true, error)) << error.toStdString();
}

// "类别|车次|原车次|变化|车站数" for each line after the heading, sorted.
std::vector<std::string> listed(const QString& out)
{
    // Skipping empty parts drops the piece after the final line break, which would otherwise count
    // as a train with too few cells.
    QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    // With empty output, value gives an empty string, so the check fails instead of reading past
    // the end of the list.
    EXPECT_EQ(lines.value(0), kHeading);
    std::vector<std::string> trains;
    for (const QString& line : lines.mid(1)) {
        const QStringList cells = line.split(u'\t');
        EXPECT_EQ(cells.size(), 9) << line.toStdString();
        // Takes columns 0, 1, 2, 7 and 8 and leaves out the four station columns, to match what
        // the expected helper builds. Missing cells become empty strings.
        trains.push_back(QStringList{cells.value(0), cells.value(1), cells.value(2), cells.value(7), cells.value(8)}
                             .join(u'|')
                             .toStdString());
    }
    // Both sides are sorted, so the comparison covers which trains are listed and how often, not
    // their order.
    std::sort(trains.begin(), trains.end());
    return trains;
}

// Builds the same five fields with the same separator as the listed helper; the two formats have
// to change together.
std::vector<std::string> expected(const std::vector<bench::RevisedTrain>& changes)
{
    std::vector<std::string> trains;
    for (const bench::RevisedTrain& change : changes)
        trains.push_back(change.changes + "|" + change.train_no + "|" + change.earlier_train_no + "|" + change.details +
                         "|" + std::to_string(change.stations));
    std::sort(trains.begin(), trains.end());
    return trains;
}

// The leading colons are needed: inside this namespace a plain testing means the project's own
// helpers, not GoogleTest.
class NetworkChangesCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString notice;
        archive_ = Archive::open(archive_path(), notice);
        ASSERT_TRUE(archive_) << notice.toStdString();
    }
    QString archive_path() const { return dir_.filePath(QStringLiteral("archive.sqlite")); }
    Finished run(QStringList arguments)
    {
        // Everything a test stores must be stored before its first run, because the pointer is
        // empty afterwards. A further run is fine, since resetting an empty pointer does nothing.
        archive_.reset(); // the process has the file to itself
        return run_cli(arguments << QStringLiteral("--archive") << archive_path(), dir_.path());
    }

    // Members are destroyed in reverse order, so the archive is closed before its folder is
    // removed.
    QTemporaryDir dir_;
    std::unique_ptr<Archive> archive_;
};

// The tests count on these sizes: 120 stations give 118 shared ones when two are left out and 121
// rows in the station sheet, and 900 trains give 不变900.
Network small_network()
{
    return bench::generate_network({.seed = 7, .stations = 120, .trains = 900, .renumbered = 8, .long_runs = 3});
}

TEST_F(NetworkChangesCli, ListsExactlyTheRevisionsEachTrainOnceBetweenTheLatestTwoSweeps)
{
    // With no names on the command line, the program has to pick the two sweeps itself and take
    // the one stored first as the earlier.
    const Network earlier = small_network();
    const bench::RevisedNetwork later = bench::revise_network(earlier, {});
    store_sweep(*archive_, QStringLiteral("老图"), earlier);
    store_sweep(*archive_, QStringLiteral("新图"), later.network);

    const Finished finished = run({QStringLiteral("--network-changes")});
    ASSERT_EQ(finished.exit_code, 0) << finished.err.toStdString();
    EXPECT_EQ(listed(finished.out), expected(later.changes));
    EXPECT_TRUE(finished.err.startsWith(QStringLiteral("比较“老图”与“新图”：共同读取的120站；未比较0站\n")))
        << finished.err.toStdString();
    // Added trains are not in the earlier network, so they are not subtracted. The rest comes to
    // 18, which leaves 882 of 900 unchanged. The kinds apart from 新增 add up to 20, so one train
    // can count under two of them.
    EXPECT_TRUE(finished.err.endsWith(QStringLiteral("新增3，停开3，改号7，改始发终到2，改停站3，改点5，不变%1\n")
                                          .arg(earlier.trains.size() - 3 - 3 - 2 - 3 - 3 - 2 - 2)))
        << finished.err.toStdString();
}

TEST_F(NetworkChangesCli, ComparesOnlyStationsBothSweepsReadAndListsTheOthersWithWhy)
{
    // Both sweeps hold the same network, so any train listed would come from the stations left out
    // and not from a real change.
    const Network network = small_network();
    const std::string failing = network.stations[3];
    const std::string later_only = network.stations[5];
    // One station is absent from the first sweep and another fails in the second, so 120 less
    // these two leaves 118 to compare.
    store_sweep(*archive_, QStringLiteral("一"), network, {}, {later_only});
    store_sweep(*archive_, QStringLiteral("二"), network, {failing});

    const Finished finished = run({QStringLiteral("--network-changes"), QStringLiteral("一"), QStringLiteral("二")});
    ASSERT_EQ(finished.exit_code, 0) << finished.err.toStdString();
    // The same trains: a station one sweep lacks must not read as a stop added or dropped.
    EXPECT_EQ(finished.out, kHeading + u'\n');
    const QStringList err = finished.err.split(u'\n');
    EXPECT_EQ(err.value(0), QStringLiteral("比较“一”与“二”：共同读取的118站；未比较2站"));
    // The two lines are searched together, so either may come first.
    const QStringList left_out = {err.value(1), err.value(2)};
    EXPECT_TRUE(left_out.contains(QStringLiteral("未比较：%1（后一轮读取失败：网络超时）").arg(failing.c_str())))
        << finished.err.toStdString();
    EXPECT_TRUE(left_out.contains(QStringLiteral("未比较：%1（只在后一轮中）").arg(later_only.c_str())))
        << finished.err.toStdString();
    // Trains calling at the two stations left out still count as unchanged, so the total stays at
    // 900.
    EXPECT_TRUE(err.value(3).endsWith(QStringLiteral("不变900"))) << finished.err.toStdString();
}

TEST_F(NetworkChangesCli, WritesTheWorkbookThatCalcOpens)
{
    const Network earlier = small_network();
    const bench::RevisedNetwork later = bench::revise_network(earlier, {});
    store_sweep(*archive_, QStringLiteral("春"), earlier);
    store_sweep(*archive_, QStringLiteral("夏"), later.network);

    const Finished finished =
        run({QStringLiteral("--network-changes"), QStringLiteral("春"), QStringLiteral("夏"), "-o", "出"});
    ASSERT_EQ(finished.exit_code, 0) << finished.err.toStdString();
    // The folder comes from the -o option, relative to the working folder, and the file name is
    // built from the two sweep names.
    const QString path = dir_.filePath(QStringLiteral("出/全网变化_春_夏.xlsx"));
    const testing::WorkbookContent book = testing::read_workbook(path);
    ASSERT_EQ(book.load_error, QString());
    EXPECT_EQ(book.bad_parts, QStringList());
    EXPECT_EQ(book.sheet_names, (QStringList{"车次变化", "车站汇总", "说明"}));
    const auto& trains = book.sheets.at(QStringLiteral("车次变化"));
    // One row for each changed train, plus the heading.
    ASSERT_EQ(trains.size(), later.changes.size() + 1);
    EXPECT_EQ(trains[0][1].value, QStringLiteral("车次"));
    EXPECT_EQ(book.freeze_panes, QStringLiteral("A2"));
    EXPECT_EQ(book.auto_filter, QStringLiteral("A1:I%1").arg(trains.size()));
    // Listed first, the added trains in green; the stations' count a number.
    EXPECT_EQ(trains[1][0].value, QStringLiteral("新增"));
    EXPECT_EQ(trains[1][0].fill, QStringLiteral("FFC6EFCE"));
    EXPECT_EQ(trains[1][8].type, QStringLiteral("n"));

    // Per station, the trains calling there in either sweep: each counted once as unchanged, or under what changed.
    const auto& stations = book.sheets.at(QStringLiteral("车站汇总"));
    // The heading and one row for each of the 120 stations.
    ASSERT_EQ(stations.size(), 121u);
    EXPECT_EQ(stations[0][0].value, QStringLiteral("站名"));
    // Adds up every number in the sheet, leaving out the heading row and the name column, to get
    // the number of train calls it accounts for.
    std::size_t calls = 0;
    for (std::size_t row = 1; row < stations.size(); ++row) {
        for (std::size_t column = 1; column < stations[row].size(); ++column) {
            ASSERT_EQ(stations[row][column].type, QStringLiteral("n"));
            calls += stations[row][column].value.toULongLong();
        }
    }
    // A lower bound with a margin of 20 rather than an exact total; it shows that the sheet covers
    // practically all calls of the earlier network.
    EXPECT_GE(calls, bench::network_calls(earlier).size() - 20);

    const auto& notes = book.sheets.at(QStringLiteral("说明"));
    ASSERT_GE(notes.size(), 3u);
    EXPECT_EQ(notes[1][0].value, QStringLiteral("前一轮扫描"));
    EXPECT_EQ(notes[1][1].value, QStringLiteral("春"));

    // Holds the converted file and a user profile of its own, so the conversion does not depend on
    // the profile of whoever runs the test.
    QTemporaryDir pdf_dir;
    QProcess calc;
    calc.start(QStringLiteral("soffice"),
               {QStringLiteral("-env:UserInstallation=file://") + pdf_dir.filePath(QStringLiteral("profile")),
                QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                QStringLiteral("--outdir"), pdf_dir.path(), path});
    ASSERT_TRUE(calc.waitForFinished(180000)) << "soffice did not finish";
    const QString errors = QString::fromUtf8(calc.readAllStandardError());
    EXPECT_EQ(calc.exitCode(), 0) << errors.toStdString();
    // The error output is checked as well as the exit code, so a reported problem fails the test
    // even when the code is 0.
    EXPECT_FALSE(errors.contains(QStringLiteral("Error"))) << errors.toStdString();
    EXPECT_TRUE(testing::contents(pdf_dir.filePath(QStringLiteral("全网变化_春_夏.pdf"))).startsWith("%PDF"));
}

TEST_F(NetworkChangesCli, MissingOrUnfinishedSweepsAndUsageErrors)
{
    const Network network = small_network();
    store_sweep(*archive_, QStringLiteral("一"), network);
    QString error;
    // Opened and never finished, so the archive holds two sweeps of which only one counts as
    // finished.
    ASSERT_TRUE(archive_->open_sweep(QStringLiteral("进行中"), error));

    struct Case {
        QStringList arguments;
        int exit_code;
        QString message;
    };
    // The first three cases fail on what the archive holds and exit with 1; the last three are
    // wrong usage and exit with 2. The last two name a finished sweep twice, so only the extra
    // option is at fault.
    const std::vector<Case> cases = {
        {{"--network-changes"}, 1, QStringLiteral("存档中已完成的扫描只有1个，比较需要两个")},
        {{"--network-changes", "一", "无此扫描"}, 1, QStringLiteral("存档中找不到扫描“无此扫描”")},
        {{"--network-changes", "一", "进行中"}, 1, QStringLiteral("扫描“进行中”尚未完成")},
        {{"--network-changes", "一"}, 2, QStringLiteral("须给出两个扫描名")},
        {{"--network-changes", "一", "一", "-f", "list.txt"}, 2, QStringLiteral("不能与 -f")},
        {{"--network-changes", "一", "一", "--no-archive"}, 2, QStringLiteral("不能与 --no-archive 同用")},
    };
    for (const Case& c : cases) {
        const Finished finished = run(c.arguments);
        EXPECT_EQ(finished.exit_code, c.exit_code) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(finished.err.contains(c.message)) << finished.err.toStdString();
        // A refused comparison prints nothing here, not even the heading, so a script reading the
        // output never mistakes it for an empty result.
        EXPECT_EQ(finished.out, QString()) << c.arguments.join(u' ').toStdString();
    }
}

TEST_F(NetworkChangesCli, SweepNamesThatCannotNameAFileAreRefusedNotFollowed)
{
    const Network network = small_network();
    // Put into the file name as it stands, this sweep name would add a path step leading up out of
    // the output folder.
    store_sweep(*archive_, QStringLiteral("../上"), network);
    store_sweep(*archive_, QStringLiteral("下"), network);

    const Finished finished = run({QStringLiteral("--network-changes"), "-o", "出"});
    EXPECT_EQ(finished.exit_code, 1);
    EXPECT_TRUE(finished.err.contains(QStringLiteral("扫描名含有文件名中不能有的字符"))) << finished.err.toStdString();
    // Nothing was written into the output folder, and the next check shows that nothing landed
    // beside it either.
    EXPECT_EQ(testing::entries(dir_.filePath(QStringLiteral("出"))), QStringList());
    EXPECT_EQ(testing::entries(dir_.path()), (QStringList{"archive.sqlite", "出"}));
}

// Two sweeps by the program itself against the test site: the network's pages, then its revision's.
TEST(NetworkChangesSite, TwoSweepsOfTheSiteThenTheirChangesEachTrainOnce)
{
    testing::HttpsServer server;
    QTemporaryDir folder;
    // The server's test certificate is written to a file whose path the program receives through
    // its environment, together with the server's address.
    const QString ca = folder.filePath(QStringLiteral("ca.pem"));
    QFile ca_file(ca);
    ASSERT_TRUE(ca_file.open(QIODevice::WriteOnly) && ca_file.write(testing::HttpsServer::test_certificate_pem()) > 0);
    ca_file.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OSTREL_TEST_SOURCE_URL"), server.base_url());
    environment.insert(QStringLiteral("OSTREL_TEST_CA_FILE"), ca);
    const QStringList archive = {QStringLiteral("--archive"), folder.filePath(QStringLiteral("archive.sqlite"))};
    // Serves a network's pages, writes its station list and runs one sweep to its end. The second
    // call replaces the pages at the same targets, so the first sweep must be over by then.
    const auto sweep = [&](const Network& network, const QString& name) {
        for (const auto& [station, rows] : bench::station_rows(network))
            server.set_response(testing::search_target(QByteArray::fromStdString(station)),
                                testing::Response::page(bench::station_page(station, rows)));
        QFile list(folder.filePath(name + QStringLiteral(".txt")));
        EXPECT_TRUE(list.open(QIODevice::WriteOnly));
        for (const std::string& station : network.stations)
            list.write(QByteArray::fromStdString(station) + '\n');
        // Flushes the names to disk before the program opens the list.
        list.close();
        return testing::CliProcess(QStringLiteral(OSTREL_CLI_FOR_TESTS),
                                   archive + QStringList{"--sweep", name, "-f", list.fileName(), "--delay", "0", "-q"},
                                   folder.path(), environment)
            .wait();
    };
    // Smaller than the other tests' network, since each of the 40 stations is requested from the
    // server in both sweeps.
    const Network earlier =
        bench::generate_network({.seed = 11, .stations = 40, .trains = 240, .renumbered = 3, .long_runs = 2});
    const bench::RevisedNetwork later = bench::revise_network(earlier, {});
    const testing::Finished first = sweep(earlier, QStringLiteral("前"));
    ASSERT_EQ(first.exit_code, 0) << first.err.toStdString();
    const testing::Finished second = sweep(later.network, QStringLiteral("后"));
    ASSERT_EQ(second.exit_code, 0) << second.err.toStdString();

    const testing::Finished compared =
        testing::CliProcess(QStringLiteral(OSTREL_CLI_FOR_TESTS),
                            archive + QStringList{"--network-changes", "前", "后"}, folder.path(), environment)
            .wait();
    ASSERT_EQ(compared.exit_code, 0) << compared.err.toStdString();
    // The same check as for sweeps stored directly, but here the records have passed through the
    // program's own download and page parsing.
    EXPECT_EQ(listed(compared.out), expected(later.changes));
    EXPECT_TRUE(compared.err.startsWith(QStringLiteral("比较“前”与“后”：共同读取的40站；未比较0站\n")))
        << compared.err.toStdString();
}

} // namespace
} // namespace ostrel
