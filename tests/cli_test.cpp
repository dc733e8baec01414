// SPDX-License-Identifier: MIT
#include "archive/archive.h"
#include "cli/sheet_names.h"
#include "cli/station_list.h"
#include "support/cli_process.h"
#include "support/files.h"
#include "support/https_server.h"
#include "support/query_fixture.h"
#include "support/site_environment.h"
#include "support/station_page.h"
#include "support/workbook_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

using ostrel::testing::CliProcess;
using ostrel::testing::contents;
using ostrel::testing::entries;
using ostrel::testing::Finished;
using ostrel::testing::HttpsServer;
using ostrel::testing::kSearchPath;
using ostrel::testing::read_workbook;
using ostrel::testing::Response;
using ostrel::testing::search_target;
using ostrel::testing::site_environment;
using ostrel::testing::station_page;
using ostrel::testing::station_page_around;
using ostrel::testing::station_row;
using namespace std::chrono_literals;

namespace {

// Runs the command-line programs as child processes and checks what a user would see: exit status,
// both output streams, the files left in a folder and, where a site is involved, the requests that
// reached a local HTTPS server. Tests that need no site go through run_cli; the others make a
// Site, set its answers first and then start the program that takes its address from the
// environment. A few tests call the station list, sheet name or archive code directly, in this
// process. Tests that write files do so in temporary folders of their own, so they share nothing
// on disk.
Finished run_cli(const QStringList& arguments, const QString& folder)
{
    return CliProcess(QStringLiteral(OSTREL_CLI), arguments, folder).wait_normal_exit();
}

// A site with a page for each of a few stations; others get 404.
class Site {
public:
    // The pages set here fix the numbers that many tests below expect, so changing a row means
    // changing those expectations too.
    Site()
    {
        // Under the sanitizers, whole allocation stacks (Qt keeps no frame pointers for the fast unwinder), so that
        // tests/lsan.supp can tell what Qt keeps for its network thread apart from Ostrel's leaks.
        if (const QString asan = environment_.value(QStringLiteral("ASAN_OPTIONS")); !asan.isEmpty())
            environment_.insert(QStringLiteral("ASAN_OPTIONS"), asan + QStringLiteral(":fast_unwind_on_malloc=0"));
        // A row is number, origin, terminus, arrival, departure, and "----" stands for a time the
        // train does not have. G1 and G3 start here and K9 ends here, which gives 共3 始发2 终到1 过路0.
        // G1 and G3 also share route and times, so this page yields one duplicate report.
        server.set_response(search_target("武汉"),
                            Response::page(station_page({{"G1", "武汉", "北京", "----", "08:00"},
                                                         {"G3", "武汉", "北京", "----", "08:00"},
                                                         {"K9", "广州", "武汉", "10:00", "----"}})));
        // Neither origin nor terminus is 长沙 and both times are given, so the single train counts
        // as passing through.
        server.set_response(search_target("长沙"),
                            Response::page(station_page({{"G5", "北京", "广州", "09:00", "09:05"}})));
    }
    // One train, G7, passing through, `bytes` at a time every 100 ms: a request to interrupt.
    void answer_slowly(const QByteArray& station, int bytes)
    {
        Response slow = Response::page(station_page({{"G7", "北京", "上海", "09:00", "09:05"}}));
        // The rate decides how long a test has to act: at 1 byte per 100 ms ten bytes take a
        // second, long enough to interrupt, while 64 bytes at a time let the request finish soon
        // after the signal.
        slow.drip_bytes = bytes;
        slow.drip_interval = 100ms;
        server.set_response(search_target(station), slow);
    }
    // Returns while the program is still running, so a test can send signals or watch the server
    // before it waits. in_child is for set-up that must hold in the child alone, such as ignoring
    // a signal or giving up root.
    CliProcess start(const QStringList& arguments, const QString& folder, const std::function<void()>& in_child = {})
    {
        return CliProcess(QStringLiteral(OSTREL_CLI_FOR_TESTS), arguments, folder, environment_, in_child);
    }
    // The same program aimed at another address, with this site's certificate still trusted.
    CliProcess start_at(const QString& url, const QStringList& arguments, const QString& folder)
    {
        // A copy, so that later calls of start() still reach this site; the insert below replaces
        // the address and leaves the certificate setting as it was.
        QProcessEnvironment environment = environment_;
        environment.insert(QStringLiteral("OSTREL_TEST_SOURCE_URL"), url);
        return CliProcess(QStringLiteral(OSTREL_CLI_FOR_TESTS), arguments, folder, environment);
    }

    // Must stay declared ahead of environment_: members are initialised in the order of
    // declaration, and the initialiser of environment_ reads both server and folder_.
    HttpsServer server;

private:
    QTemporaryDir folder_;
    QProcessEnvironment environment_ = site_environment(server, folder_.path());
};

// A page of many trains, so that writing its workbook takes long enough to be interrupted.
QByteArray big_page(int trains)
{
    // Built by hand rather than with station_page. In each row cell 0 is the number, 2 the origin,
    // 5 and 6 the times and 7 the terminus; the others are filler. The trains differ in number
    // alone, from G0 up to G(trains - 1).
    QByteArray html = "<html><body><table><tr><th>车次</th><th>类型</th><th>始发站</th><th>-</th><th>-</th>"
                      "<th>到点</th><th>开点</th><th>终到站</th></tr>";
    for (int i = 0; i < trains; ++i)
        html += "<tr><td><a href='#'>G" + QByteArray::number(i) +
                "</a></td><td>x</td><td>北京</td><td>x</td><td>y</td><td>08:00</td><td>08:05</td><td>上海</td>"
                "<td>more</td></tr>\n";
    return html + "</table></body></html>";
}

} // namespace

// 西安 has no page on the site and gets a 404. It stands between two stations that work, so the test
// shows both that the run goes on and that the failure still turns the exit status into 1.
TEST(OstrelCli, RunsEachStationInOrderAndGoesOnPastAFailure)
{
    Site site;
    QTemporaryDir out;
    Finished run =
        site.start({"--delay", "0", "-o", out.path(), "武汉", "西安", "长沙"}, out.path()).wait_normal_exit();

    EXPECT_EQ(run.exit_code, 1);
    // Asserted, not merely expected, because the next line indexes the list. Three requests for
    // three stations also mean that the 404 was not tried again.
    ASSERT_EQ(site.server.requests().size(), 3);
    EXPECT_EQ(site.server.requests()[1].target, search_target("西安"));
    // Not a terminal: one plain line per station.
    EXPECT_EQ(run.out, "武汉\t共3\t始发2\t终到1\t过路0\tok\n"
                       "西安\t失败：无法获取西安的列车信息\n"
                       "长沙\t共1\t始发0\t终到0\t过路1\tok\n");
    // The failure is told on both streams: as the station's line in the results and, with the
    // program's name in front, as an error.
    EXPECT_EQ(run.err, "ostrel-cli: 西安：无法获取西安的列车信息\n") << run.err.toStdString();
    // The whole list is compared, so a file left behind for the failed station would show here.
    EXPECT_EQ(entries(out.path()),
              QStringList({"武汉_信息.txt", "武汉_列车信息.xlsx", "长沙_信息.txt", "长沙_列车信息.xlsx"}));
    // G1 and G3 are reported once as a pair, not once for each of the two trains.
    EXPECT_EQ(contents(out.filePath("武汉_信息.txt")).count("经检测，【"), 1);
    const auto book = read_workbook(out.filePath("武汉_列车信息.xlsx"));
    ASSERT_EQ(book.load_error, "");
    // The heading row and three trains.
    ASSERT_EQ(book.rows.size(), 4u);
    EXPECT_EQ(book.rows[1][0].value, "G1");
    EXPECT_EQ(book.rows[3][0].value, "K9");
}

// The list repeats a station already given as an argument, so the test pins down order and
// repetition as well as the encoding.
TEST(OstrelCli, ReadsStationNamesFromAGbkFileAfterTheArguments)
{
    Site site;
    QTemporaryDir out;
    const QString list = out.filePath("stations.txt");
    QFile file(list);
    // "长沙", a blank line, " 武汉 " in GBK with Windows line ends.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Three things to get through besides the encoding: the empty line must not become a station,
    // the spaces around the second name must go, and the carriage returns must not stick to the
    // names.
    file.write("\xB3\xA4\xC9\xB3\r\n\r\n \xCE\xE4\xBA\xBA \r\n");
    file.close();
    // Neither new nor new/folder exists yet; the program has to make both.
    Finished run =
        site.start({"-q", "--delay", "0", "--from", list, "-o", out.filePath("new/folder"), "长沙"}, out.path())
            .wait_normal_exit();
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    // With -q a run in which nothing fails prints nothing on either stream.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    QStringList targets;
    for (const auto& request : site.server.requests())
        targets.append(QString::fromLatin1(request.target));
    // The argument comes first, then the file's names in their order. 长沙 is asked for twice: a
    // repeated name is not dropped.
    EXPECT_EQ(targets,
              QStringList({QString::fromLatin1(search_target("长沙")), QString::fromLatin1(search_target("长沙")),
                           QString::fromLatin1(search_target("武汉"))}));
    EXPECT_TRUE(QFile::exists(out.filePath("new/folder/武汉_列车信息.xlsx")));
}

// Uses the program without a test address, since --page takes the trains from the file. D2 starts
// at 武汉, while D1 names other stations at both ends and has both times, so it counts as passing
// through.
TEST(OstrelCli, ReadsASavedPageWithoutTheSite)
{
    QTemporaryDir out;
    const QString page = out.filePath("page.html");
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(station_page({{"D2", "武汉", "上海", "----", "07:00"}, {"D1", "上海", "成都", "06:00", "06:10"}}));
    file.close();

    Finished run = run_cli({"--page", page, "-o", out.path(), "武汉"}, out.path());
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "武汉\t共2\t始发1\t终到0\t过路1\tok\n");
    const auto book = read_workbook(out.filePath("武汉_列车信息.xlsx"));
    ASSERT_EQ(book.rows.size(), 3u);
    EXPECT_EQ(book.rows[1][0].value, "D1"); // sorted by number, as the window exports
    // With no duplicates to report the text file is still written and holds a single line end.
    EXPECT_EQ(contents(out.filePath("武汉_信息.txt")), "\n");

    run = run_cli({"--page", out.filePath("missing.html"), "-o", out.path(), "武汉"}, out.path());
    // A page that cannot be read is a failure of that station, status 1, unlike a station list
    // that cannot be read, which is a usage error with status 2.
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.startsWith("ostrel-cli: 武汉：无法读取网页文件")) << run.err.toStdString();
}

TEST(OstrelCli, WritesTheCombinedWorkbookWithExcelSheetNames)
{
    Site site;
    // Exactly 31 characters, the longest sheet name Excel takes: three times ten numerals and 站.
    // It fits unchanged, while the same name with 北 added has 32, and cut to 31 it would collide
    // with this one.
    const QByteArray long_name = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十站";
    site.server.set_response(search_target(long_name), Response::page(station_page({})));
    site.server.set_response(search_target(long_name + "北"), Response::page(station_page({})));
    site.server.set_response(search_target("汇总"), Response::page(station_page({})));
    site.server.set_response(search_target("北京[南]"), Response::page(station_page({})));
    QTemporaryDir out;
    const QString combined = out.filePath("全线.xlsx");
    Finished run = site.start({"-q", "--delay", "0", "--combined", combined, "-o", out.path(), "武汉",
                               QString::fromUtf8(long_name), QString::fromUtf8(long_name + "北"), "西安", "汇总",
                               "北京[南]", "长沙"},
                              out.path())
                       .wait_normal_exit();
    EXPECT_EQ(run.exit_code, 1); // 西安
    const auto book = read_workbook(combined);
    ASSERT_EQ(book.load_error, "");
    EXPECT_TRUE(book.bad_parts.isEmpty()) << book.bad_parts.join("; ").toStdString();
    // 28 characters leave room for the three of "(2)" within the limit of 31.
    const QString cut = QString::fromUtf8(long_name).left(28);
    // 汇总 is the summary sheet's own name, so the station called that gets a number, and the
    // brackets Excel forbids become underscores. 西安 failed and has no sheet.
    EXPECT_EQ(book.sheet_names, QStringList({"汇总", "武汉", QString::fromUtf8(long_name).left(31), cut + "(2)",
                                             "汇总(2)", "北京_南_", "长沙"}));
    const auto& summary = book.sheets.at("汇总");
    // The heading and the six stations that were read; the failed one has no row. The columns are
    // name, total, starting, ending, passing and duplicate reports.
    ASSERT_EQ(summary.size(), 7u);
    EXPECT_EQ(summary[0][0].value, "站名");
    EXPECT_EQ(summary[0][5].value, "重复信息");
    EXPECT_EQ(summary[1][0].value, "武汉");
    EXPECT_EQ(summary[1][1].value, "3");
    // Counts are stored as numbers rather than as text, so that a spreadsheet can add them up.
    EXPECT_EQ(summary[1][1].type, "n");
    EXPECT_EQ(summary[1][2].value, "2");
    // One report, for the pair G1 and G3.
    EXPECT_EQ(summary[1][5].value, "1");
    EXPECT_EQ(summary[3][0].value, QString::fromUtf8(long_name + "北")); // the whole name, whatever the sheet's
    // The last row is 长沙, whose one train passes through.
    EXPECT_EQ(summary[6][4].value, "1");
    const auto& wuhan = book.sheets.at("武汉");
    ASSERT_EQ(wuhan.size(), 4u);
    EXPECT_EQ(wuhan[0][3].value, "终到站");
    EXPECT_EQ(wuhan[3][0].value, "K9");
}

// Groups found in page order, as the window finds them, then carried through the sort into both workbooks.
TEST(OstrelCli, MarksTheDuplicateGroupsInTheStationsWorkbookAndItsCombinedSheet)
{
    Site site;
    // The rows are deliberately out of order and the two pairs interleaved, so groups recorded by
    // page position would point at the wrong trains once sorted. Z1 leaves at 08:06, a minute
    // after T5 and T6, and must therefore stay out of their group.
    site.server.set_response(search_target("郑州"),
                             Response::page(station_page({{"T6", "北京", "上海", "08:00", "08:05"},
                                                          {"K2", "天津", "上海", "09:00", "09:05"},
                                                          {"T5", "北京", "上海", "08:00", "08:05"},
                                                          {"Z1", "北京", "上海", "08:00", "08:06"},
                                                          {"K1", "天津", "上海", "09:00", "09:05"}})));
    QTemporaryDir out;
    const QString combined = out.filePath("全线.xlsx");
    const Finished run =
        site.start({"-q", "--delay", "0", "--combined", combined, "-o", out.path(), "郑州"}, out.path())
            .wait_normal_exit();
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();

    const auto station = read_workbook(out.filePath("郑州_列车信息.xlsx"));
    const auto book = read_workbook(combined);
    ASSERT_EQ(station.load_error, "");
    ASSERT_EQ(book.load_error, "");
    const auto& sheet = book.sheets.at("郑州");
    ASSERT_EQ(sheet.size(), 6u);
    ASSERT_EQ(station.rows.size(), 6u);
    const QString same = "的始发站、终到站、到点和开点都相同";
    // One note for each sorted row: the heading, K1, K2, T5, T6, Z1. Each train's note names its
    // partner, so K1 says 与K2 and K2 says 与K1; the heading and Z1 have none.
    const QStringList notes = {"", "与K2" + same, "与K1" + same, "与T6" + same, "与T5" + same, ""};
    // Every cell of the combined sheet is held against the same cell of the station's own
    // workbook, so the two outputs cannot drift apart in value, tint or note.
    for (std::size_t r = 0; r < sheet.size(); ++r) {
        EXPECT_EQ(sheet[r][0].note, notes[qsizetype(r)]) << "row " << r + 1;
        for (std::size_t c = 0; c < sheet[r].size(); ++c) {
            EXPECT_EQ(sheet[r][c].value, station.rows[r][c].value) << "row " << r + 1;
            EXPECT_EQ(sheet[r][c].fill, station.rows[r][c].fill) << "row " << r + 1;
            EXPECT_EQ(sheet[r][c].note, station.rows[r][c].note) << "row " << r + 1;
        }
    }
    // K1 K2 T5 T6 Z1: the K pair leads the report, so the two pairs take different tints.
    EXPECT_NE(sheet[1][0].fill, "");
    // Within a pair the tint is the same and between pairs it differs; the train without a partner
    // has none.
    EXPECT_EQ(sheet[1][0].fill, sheet[2][0].fill);
    EXPECT_EQ(sheet[3][0].fill, sheet[4][0].fill);
    EXPECT_NE(sheet[1][0].fill, sheet[3][0].fill);
    EXPECT_EQ(sheet[5][0].fill, "");
}

// Each case is refused before any work begins: status 2, nothing on standard output and no file
// made. p.html does not exist, yet the complaint is about the options, so these are checked before
// the page is opened.
TEST(OstrelCli, ExitStatusAndUsageErrors)
{
    QTemporaryDir out;
    const struct {
        QStringList arguments;
        const char* reason;
    } cases[] = {
        {{}, "没有给出站名"},
        {{"--bogus", "武汉"}, "未知选项"},
        {{"--delay", "x", "武汉"}, "--delay"},
        {{"--delay", "-1", "武汉"}, "--delay"},
        {{"--page", "p.html", "武汉", "长沙"}, "--page 只能配一个站名"},
        {{"--from", "missing.txt"}, "无法读取站名文件 missing.txt：文件不存在"},
        {{"-o"}, "选项 -o 缺少值"},
        {{"武汉", "--delay"}, "选项 --delay 缺少值"},
        {{"--quiet=yes", "武汉"}, "选项 --quiet 不带值"},
        {{"--encoding", "latin1", "武汉"}, "--encoding 须为 utf-8 或 gbk：latin1"},
        {{""}, "站名不能为空"},
        {{"--from-archive", "x"}, "--from-archive 须为"},
        {{"--from-archive", "1", "武汉"}, "--from-archive 不需要站名"},
        {{"--history", "武汉", "长沙"}, "--history 最多配一个站名"},
        {{"--history", "--no-archive"}, "不能同用"},
        {{"--history", "--page", "p.html"}, "不能与 --page"},
        {{"--changes", "--no-archive", "武汉"}, "--changes 要与存档比较，不能与 --no-archive 同用"},
        {{"--changes", "--history"}, "--changes 读取车站，不能与 --history"},
    };
    for (const auto& c : cases) {
        const Finished run = run_cli(c.arguments, out.path());
        EXPECT_EQ(run.exit_code, 2) << c.reason;
        EXPECT_EQ(run.out, "");
        const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
        // Exactly two lines, the reason and the pointer to the help. Asserted because both are
        // indexed below.
        ASSERT_EQ(lines.size(), 2) << run.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith("ostrel-cli: ") && lines[0].contains(QString::fromUtf8(c.reason)))
            << lines[0].toStdString();
        EXPECT_EQ(lines[1], "请用 ostrel-cli --help 查看用法。");
    }
    Finished help = run_cli({"--help"}, out.path());
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.startsWith("用法：ostrel-cli [选项] 站名...")) << help.out.toStdString();
    EXPECT_EQ(run_cli({"-v"}, out.path()).out, "ostrel-cli 1.0\n");
    // Covers all the runs above, the help and version calls included.
    EXPECT_TRUE(entries(out.path()).isEmpty());
}

// One signal is enough here, as the program is waiting for the network and has no file half
// written.
TEST(OstrelCli, CtrlCDuringARequestStopsAfterTheFilesWritten)
{
    Site site;
    site.answer_slowly("西安", 1);
    QTemporaryDir out;
    CliProcess cli = site.start({"--delay", "0", "-o", out.path(), "武汉", "西安", "长沙"}, out.path());
    // Stations are read one after another, so a second request at the server means that 武汉 is
    // through and 西安 is being answered. Signalling earlier could stop the run before the first
    // files exist.
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.server.requests().size() == 2; }, 20000));
    cli.signal(SIGINT);
    const Finished run = cli.wait_normal_exit();
    // 130 is the shell's convention for a program ended by Ctrl+C: 128 plus 2, the number of
    // SIGINT.
    EXPECT_EQ(run.exit_code, 130) << run.err.toStdString();
    EXPECT_EQ(run.out, "武汉\t共3\t始发2\t终到1\t过路0\tok\n");
    EXPECT_EQ(entries(out.path()), QStringList({"武汉_信息.txt", "武汉_列车信息.xlsx"}));
    // 长沙 was never asked for: the stop ends the whole run, not just the station in progress.
    EXPECT_EQ(site.server.requests().size(), 2);
}

// Ctrl+C, a service manager's SIGTERM and a closed terminal's SIGHUP end a run alike.
TEST(OstrelCli, StopSignalsWhileWritingLeaveOnlyCompleteFiles)
{
    QTemporaryDir out;
    const QString page = out.filePath("page.html");
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The size gives the poll below time to see the temporary file and the signal time to arrive
    // while the workbook is still being written. A much smaller page could be finished first.
    file.write(big_page(20000));
    file.close();
    const QString folder = out.filePath("out");
    // The temporary file in the output folder is the sign that writing has begun. Its name starts
    // with a dot, so the listing needs QDir::Hidden to see it.
    const auto writing = [&] {
        return !QDir(folder).entryList({".ostrel-*.tmp"}, QDir::Files | QDir::Hidden).isEmpty();
    };
    const QString workbook = QDir(folder).filePath("北京_列车信息.xlsx");

    // Once: the file being written is finished, with its companion, and the run ends there.
    {
        CliProcess cli(QStringLiteral(OSTREL_CLI), {"-q", "--page", page, "-o", folder, "北京"}, out.path());
        ASSERT_TRUE(QTest::qWaitFor(writing, 30000));
        cli.signal(SIGINT);
        const Finished run = cli.wait_normal_exit();
        EXPECT_EQ(run.exit_code, 130) << run.err.toStdString();
        EXPECT_EQ(entries(folder), QStringList({"北京_信息.txt", "北京_列车信息.xlsx"}));
        // The heading and 20000 trains: the workbook was finished after the signal, not cut off at
        // it.
        EXPECT_EQ(read_workbook(workbook).rows.size(), 20001u);
    }
    // The runs below write to the same two names, so these bytes tell whether an abandoned run
    // touched a finished workbook.
    const QByteArray complete = contents(workbook);
    // Twice: at once, and the temporary file goes with it; the files of the run before stay whole.
    const std::pair<int, const char*> signals_[] = {
        {SIGINT, "再按 Ctrl+C 立即停止"},
        {SIGTERM, "再次请求立即停止"},
        {SIGHUP, "再次请求立即停止"},
    };
    for (const auto& [signal_number, notice] : signals_) {
        CliProcess cli(QStringLiteral(OSTREL_CLI), {"-q", "--page", page, "-o", folder, "北京"}, out.path());
        ASSERT_TRUE(QTest::qWaitFor(writing, 30000)) << signal_number;
        cli.signal(signal_number);
        // The second signal must wait for this notice. Standard signals do not queue, so two sent
        // in quick succession can arrive as one, and the program would then finish its file
        // instead of stopping at once.
        ASSERT_TRUE(cli.wait_for_error(QString::fromUtf8(notice))) << signal_number;
        cli.signal(signal_number);
        const Finished run = cli.wait_normal_exit();
        EXPECT_EQ(run.exit_code, 130) << signal_number << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith("ostrel-cli: 已中断\n")) << run.err.toStdString(); // ended at once
        EXPECT_EQ(entries(folder), QStringList({"北京_信息.txt", "北京_列车信息.xlsx"})) << signal_number;
        // A workbook merely readable would not do: it must be the earlier run's file, byte for
        // byte.
        EXPECT_EQ(contents(workbook), complete) << signal_number;
    }
}

// Started under nohup, the program keeps ignoring the hang-up it was told to ignore.
TEST(OstrelCli, AnIgnoredHangUpStaysIgnored)
{
    Site site;
    // Slow enough that the hang-up arrives during the answer, fast enough that the run then ends
    // by itself.
    site.answer_slowly("西安", 64);
    QTemporaryDir out;
    // An ignored signal stays ignored across exec, which is how nohup works. The program therefore
    // starts with SIGHUP ignored and has to respect that when it sets up its own handling.
    CliProcess cli = site.start({"-o", out.path(), "西安"}, out.path(), [] { ::signal(SIGHUP, SIG_IGN); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.server.requests().size() == 1; }, 20000));
    cli.signal(SIGHUP);
    const Finished run = cli.wait_normal_exit();
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "西安\t共1\t始发0\t终到0\t过路1\tok\n");
    // Not even a notice of stopping: the signal had no effect at all.
    EXPECT_EQ(run.err, "") << run.err.toStdString();
}

TEST(OstrelCli, SheetNamesFollowExcelsRules)
{
    // One character outside the basic plane, which QString holds as two UTF-16 units. After 30
    // letters it makes 32 units, and a cut at 31 would keep half of the pair; the expected name
    // drops it whole and is 30 long.
    const QString astral = QString::fromUtf8("\xF0\x9F\x9A\x84");
    // Names are compared without regard to case, so Abc, ABC and abc need numbers, though each
    // keeps its own spelling. Apostrophes are replaced at the ends of a name but kept inside it.
    // In the last case "x(2)" is already taken when the second x needs a number, so that one
    // becomes "x(3)".
    const struct {
        QStringList wanted;
        QStringList names;
    } cases[] = {
        {{"a[b]c:d*e?f/g\\h"}, {"a_b_c_d_e_f_g_h"}},
        {{"'北京'", "it's"}, {"_北京_", "it's"}},
        {{"Abc", "ABC", "abc"}, {"Abc", "ABC(2)", "abc(3)"}},
        {{"汇总", "history"}, {"汇总(2)", "history(2)"}},
        {{QString(40, u'x'), QString(31, u'x')}, {QString(31, u'x'), QString(28, u'x') + "(2)"}},
        {{QString(30, u'x') + astral}, {QString(30, u'x')}},
        {{"x(2)", "x", "x"}, {"x(2)", "x", "x(3)"}},
    };
    // The second argument holds names that are taken before the first station is placed; this is
    // why 汇总 and, ignoring case, history start at "(2)".
    for (const auto& c : cases)
        EXPECT_EQ(ostrel::cli::worksheet_names(c.wanted, {"汇总", "History"}), c.names)
            << c.wanted.join(',').toStdString();
}

// Short GBK text is often valid UTF-8 as well: 太原 in GBK reads as "\u032B\u052D".
TEST(OstrelCli, StationListsAreReadInTheEncodingWhoseNamesMakeSense)
{
    using ostrel::cli::ListEncoding;
    const struct {
        QByteArray bytes;
        ListEncoding encoding;
        QStringList names;
        const char* error;
    } cases[] = {
        {"\xCC\xAB\xD4\xAD", ListEncoding::Detect, {"太原"}, ""},
        {"\xD3\xA5\xCC\xB6\r\n", ListEncoding::Detect, {"鹰潭"}, ""},
        {"\xC2\xB7", ListEncoding::Detect, {"路"}, ""}, // "·" in UTF-8: punctuation alone names nothing
        {"太原\r\n\r\n 鹰潭 \n", ListEncoding::Detect, {"太原", "鹰潭"}, ""},
        {"\xEF\xBB\xBF太原", ListEncoding::Detect, {"太原"}, ""},
        {QByteArray("\xFF\xFE\x2A\x59\x9F\x53", 6), ListEncoding::Detect, {"太原"}, ""}, // UTF-16 with its mark
        {"Beijing West\nG1 北京南（京沪）·2", ListEncoding::Detect, {"Beijing West", "G1 北京南（京沪）·2"}, ""},
        {"\xCC\xAB\xD4\xAD", ListEncoding::Utf8, {"\u032B\u052D"}, ""}, // said outright
        {"\xCC\xAB\n\xD4", ListEncoding::Gbk, {}, "第2行不是有效的GBK文本"},
        {"\xCC\xAB\xD4\xAD", ListEncoding::Gbk, {"太原"}, ""},
        {"\xB3\xA4\xC9\xB3", ListEncoding::Utf8, {}, "第1行不是有效的UTF-8文本"},
        {"太原\n\x01x\n", ListEncoding::Detect, {}, "第2行既不是UTF-8也不是GBK编码的站名"},
        {"ok\n\n\x80\x80", ListEncoding::Detect, {}, "第3行既不是UTF-8也不是GBK编码的站名"},
        // Read as GBK this fails on line 1; the UTF-8 reading, which gets further, names the line.
        {"太原\n鹰潭\n\xE2\x82\xAC", ListEncoding::Detect, {}, "第3行既不是UTF-8也不是GBK编码的站名"},
    };
    for (const auto& c : cases) {
        QString error;
        const auto names = ostrel::cli::station_names(c.bytes, c.encoding, error);
        const QString expected_error = QString::fromUtf8(c.error);
        // A refused list gives no value, which is compared here as an empty list; the next check
        // tells a refusal apart from a list that is merely empty.
        EXPECT_EQ(names.value_or(QStringList()), c.names) << c.bytes.toHex().toStdString();
        EXPECT_EQ(names.has_value(), expected_error.isEmpty()) << c.bytes.toHex().toStdString();
        // On success the error text must stay untouched. On failure only its beginning is
        // compared, so more detail may follow.
        if (expected_error.isEmpty())
            EXPECT_EQ(error, "");
        else
            EXPECT_TRUE(error.startsWith(expected_error)) << error.toStdString();
    }
}

// Carries the encoding rules through the real program: one list it must recognise, one with a bad
// second line and one contradicting the encoding given.
TEST(OstrelCli, AStationListNoReadingMakesSenseOfIsAUsageError)
{
    QTemporaryDir out;
    const QString page = out.filePath("page.html");
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(station_page({{"D1", "太原", "北京", "----", "07:00"}}));
    file.close();
    // Writes a list and returns its path. The QFile is closed when the lambda ends, so the bytes
    // are on disk before the program starts.
    const auto list = [&](const QString& name, const QByteArray& bytes) {
        QFile list_file(out.filePath(name));
        EXPECT_TRUE(list_file.open(QIODevice::WriteOnly) && list_file.write(bytes) == bytes.size());
        return list_file.fileName();
    };
    const QString gbk = list("gbk.txt", "\xCC\xAB\xD4\xAD\n");
    // The first line is good GBK, the second is a lone byte that neither encoding accepts. The
    // whole list is refused, not just that line.
    const QString broken = list("broken.txt", "\xCC\xAB\xD4\xAD\n\x80\n");

    Finished run = run_cli({"--page", page, "-f", gbk, "-o", out.path()}, out.path());
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "太原\t共1\t始发1\t终到0\t过路0\tok\n");
    EXPECT_TRUE(QFile::exists(out.filePath("太原_列车信息.xlsx")));

    run = run_cli({"--page", page, "-f", broken, "-o", out.path()}, out.path());
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(run.err.startsWith("ostrel-cli: 站名文件 " + broken + " 第2行")) << run.err.toStdString();

    // The value is accepted in capitals too. The bytes are 长沙 in GBK, which Detect would read, but
    // an encoding named outright is not second-guessed.
    run = run_cli({"--encoding", "UTF-8", "--page", page, "-f", list("gbk2.txt", "\xB3\xA4\xC9\xB3"), "-o", out.path()},
                  out.path());
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(run.err.contains("第1行不是有效的UTF-8文本")) << run.err.toStdString();
}

// Tells apart two kinds of failure: a site that cannot be reached, where going on is pointless
// after three stations in a row, and a site that answers badly, where the next station may still
// work.
TEST(OstrelCli, SaysWhyAStationFailedAndGivesUpOnASiteOutOfReach)
{
    Site site;
    HttpsServer untrusted(HttpsServer::Transport::UntrustedTls);
    QTemporaryDir out;
    // Five stations, so that two remain after the limit of three; the test can then see them
    // listed as not tried.
    const QStringList stations = {"甲", "乙", "丙", "丁", "戊"};
    const struct {
        QString url;
        const char* reason;
    } unreachable[] = {
        {QStringLiteral("https://127.0.0.1:%1").arg(ostrel::testing::closed_port()), "网站拒绝连接"},
        {untrusted.base_url(), "网站的证书未通过验证"},
    };
    for (const auto& c : unreachable) {
        const Finished run = site.start_at(c.url, QStringList{"--delay", "0", "-o", out.path()} + stations, out.path())
                                 .wait_normal_exit();
        EXPECT_EQ(run.exit_code, 1);
        // The bracket is left open on purpose: the program may add more detail after the reason,
        // and the lines are compared by their beginning.
        const QString failed =
            QStringLiteral("\t失败：未查询到该车站的时刻表信息！（%1").arg(QString::fromUtf8(c.reason));
        const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 5) << run.out.toStdString();
        for (int index = 0; index < 3; ++index)
            EXPECT_TRUE(lines[index].startsWith(stations[index] + failed)) << lines[index].toStdString();
        // Stations never tried still get a line each, so the output accounts for everything that
        // was asked for.
        EXPECT_EQ(lines[3], "丁\t未尝试");
        EXPECT_EQ(lines[4], "戊\t未尝试");
        EXPECT_TRUE(run.err.endsWith("ostrel-cli: 连续3站无法访问网站，停止；其余2站未尝试：丁、戊\n"))
            << run.err.toStdString();
    }
    // The certificate is refused during the TLS handshake, before a request is sent, so the server
    // has nothing recorded although three stations were tried against it.
    EXPECT_TRUE(untrusted.requests().isEmpty());
    // A name that does not exist, for one station only: on a busy machine Qt can hold a second lookup of the same
    // unknown name until the request's deadline, which would say nothing about this program.
    const Finished unknown = site.start_at(QStringLiteral("https://ostrel-test.invalid"),
                                           QStringList{"--delay", "0", "-o", out.path(), "甲"}, out.path())
                                 .wait_normal_exit();
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_TRUE(unknown.out.startsWith(QStringLiteral("甲\t失败：未查询到该车站的时刻表信息！（无法解析网站的域名")))
        << unknown.out.toStdString();

    // A site that answers, however badly, is tried for every station; a 404 keeps the window's message alone.
    site.server.set_response(search_target("环"), Response::redirect(search_target("环")));
    // 环 redirects to itself and so fails every time. Its three failures in a row before 长沙 are as
    // many as ended the runs above, yet 长沙 must still be read, because a redirect is an answer
    // from the site.
    const Finished run =
        site.start({"--delay", "0", "-o", out.path(), "环", "西安", "环", "环", "环", "长沙"}, out.path())
            .wait_normal_exit();
    EXPECT_EQ(run.exit_code, 1);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << run.out.toStdString();
    EXPECT_EQ(lines[0], "环\t失败：未查询到该车站的时刻表信息！（网站的重定向过多或转到了不安全的地址）");
    EXPECT_EQ(lines[1], "西安\t失败：无法获取西安的列车信息");
    EXPECT_TRUE(lines[5].endsWith("ok"));
}

// A run over many stations should not find out at the end that it has nowhere to write. Each case
// names one unusable place and must end with status 2 before the server sees a request.
TEST(OstrelCli, ChecksEveryOutputPlaceBeforeTheFirstRequest)
{
    Site site;
    QTemporaryDir out;
    QFile file(out.filePath("a file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString read_only = out.filePath("read-only");
    ASSERT_TRUE(QDir().mkpath(read_only));
    // No write permission for the owner or for others. The others' bits matter when the tests run
    // as root, since the program is then neither the owner nor root.
    QFile::setPermissions(read_only, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                         QFileDevice::ExeOther);
    const QString writable = out.filePath("out");
    ASSERT_TRUE(QDir().mkpath(writable));
    // QTemporaryDir makes its folder for the owner alone. Without opening it up, the program
    // running as another user could not even enter it, and every case would fail for the wrong
    // reason.
    for (const QString& folder : {out.path(), writable})
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const struct {
        QStringList arguments;
        const char* reason;
    } cases[] = {
        {{"--combined", out.filePath("missing/全线.xlsx")}, "合并工作簿所在的文件夹不存在"},
        {{"--combined", out.path()}, "合并工作簿的位置是一个文件夹"},
        {{"-o", out.filePath("a file")}, "无法创建输出文件夹"},
        {{"-o", read_only}, "无法在输出文件夹中写入文件"},
        {{"--combined", read_only + "/全线.xlsx"}, "无法在合并工作簿所在的文件夹中写入文件"},
    };
    // Permission bits do not stop root: the program runs as nobody.
    const auto as_nobody = [] {
        // The group goes first, because after setuid the process no longer has the right to change
        // it. If either call fails the child leaves with 99, a status no case expects, and _exit
        // skips the exit handlers copied from the test process. Without root nothing is changed,
        // as the permission bits already apply.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
    };
    for (const auto& c : cases) {
        // Starts from a folder that works. Where a case gives -o again the later value counts, as
        // the expected reason shows.
        const QStringList arguments = {"--delay", "0", "-o", writable};
        const Finished run =
            site.start(arguments + c.arguments + QStringList{"武汉", "长沙"}, out.path(), as_nobody).wait_normal_exit();
        EXPECT_EQ(run.exit_code, 2) << c.reason << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("ostrel-cli: ") + QString::fromUtf8(c.reason)))
            << run.err.toStdString();
        EXPECT_EQ(run.out, "");
    }
    EXPECT_TRUE(site.server.requests().isEmpty());
    // Trying out whether a folder can be written to must leave no trace, neither in the parent nor
    // in the output folder.
    EXPECT_EQ(entries(out.path()), QStringList({"a file", "out", "read-only"}));
    EXPECT_EQ(entries(writable), QStringList());
}

// The window's 读取 and 导出 and the command line make the same two files of the same page.
TEST(OstrelCli, WritesTheSameTwoFilesAsTheWindow)
{
    Site site;
    const QString previous = QDir::currentPath();
    QTemporaryDir by_window;
    QTemporaryDir by_cli;
    {
        // The window lives in a block of its own, so it is gone before the command line asks the
        // same server for the same station.
        ostrel::testing::QueryFixture window(site.server.base_url());
        ASSERT_TRUE(window.query(QStringLiteral("武汉")));
        // The export button writes to the current folder, which is a setting of the whole test
        // process.
        ASSERT_TRUE(QDir::setCurrent(by_window.path()));
        QTest::mouseClick(window.window->btn_export, Qt::LeftButton);
        // Restored right after the click, ahead of the assertions: one that failed would return
        // from the test and leave later tests in a folder that has been deleted.
        QDir::setCurrent(previous);
        ASSERT_EQ(window.boxes.boxes().size(), 1);
        EXPECT_EQ(window.boxes.boxes().back().text, QStringLiteral("导出成功！"));
    }
    const Finished run = site.start({"-q", "-o", by_cli.path(), "武汉"}, by_cli.path()).wait_normal_exit();
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();

    const QStringList names = {"武汉_信息.txt", "武汉_列车信息.xlsx"};
    EXPECT_EQ(entries(by_window.path()), names);
    EXPECT_EQ(entries(by_cli.path()), names);
    const QByteArray text = contents(by_window.filePath(names[0]));
    // Makes sure there is a duplicate report to compare; two files both without one would be equal
    // as well.
    EXPECT_TRUE(text.contains("G1") && text.contains("G3")) << text.toStdString();
    EXPECT_EQ(contents(by_cli.filePath(names[0])), text);
    const auto window_book = read_workbook(by_window.filePath(names[1]));
    const auto cli_book = read_workbook(by_cli.filePath(names[1]));
    ASSERT_EQ(window_book.load_error, "");
    ASSERT_EQ(window_book.rows.size(), 4u);
    EXPECT_EQ(cli_book.sheet_names, window_book.sheet_names);
    ASSERT_EQ(cli_book.rows.size(), window_book.rows.size());
    // The workbooks are compared by what they hold rather than by their bytes. Row and column
    // counts are asserted before indexing, so a shorter sheet fails instead of being read past its
    // end.
    for (std::size_t row = 0; row < window_book.rows.size(); ++row) {
        ASSERT_EQ(cli_book.rows[row].size(), window_book.rows[row].size());
        for (std::size_t column = 0; column < window_book.rows[row].size(); ++column) {
            EXPECT_EQ(cli_book.rows[row][column].value, window_book.rows[row][column].value) << row << "," << column;
            EXPECT_EQ(cli_book.rows[row][column].type, window_book.rows[row][column].type) << row << "," << column;
        }
    }
    EXPECT_EQ(cli_book.freeze_panes, window_book.freeze_panes);
    EXPECT_EQ(cli_book.auto_filter, window_book.auto_filter);
    EXPECT_EQ(cli_book.column_widths, window_book.column_widths);
}

namespace {

// A saved page of two trains sharing a route, so the stored read has a duplicate report to bring back.
QString write_page(const QString& folder)
{
    const QString page = folder + QStringLiteral("/page.html");
    QFile file(page);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The same trains as the 武汉 page of Site, so the same counts apply: 3 in all, 2 starting, 1
    // ending, 0 passing.
    file.write(station_page({{"G1", "武汉", "北京", "----", "08:00"},
                             {"G3", "武汉", "北京", "----", "08:00"},
                             {"K9", "广州", "武汉", "10:00", "----"}}));
    return page;
}

} // namespace

// Follows one read through the archive: stored from a page, listed by --history, then exported by
// its number with neither page nor site, and compared with the files of the live run.
TEST(OstrelCli, StoresEachReadAndExportsItAgainOffline)
{
    QTemporaryDir out;
    const QString page = write_page(out.path());
    // The folder 存档 does not exist; a run that stores makes it. A run that only reads an archive
    // does not, as a later test checks.
    const QString archive = out.filePath("存档/archive.sqlite");
    const QString live = out.filePath("live");
    // The same page twice: the second run adds no new read but raises the count of times it was
    // seen to 2.
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(run_cli({"--archive", archive, "--page", page, "-q", "-o", live, "武汉"}, out.path()).exit_code, 0);
    // --no-archive wins even when an archive is named. 汉口 would otherwise appear as a second line
    // in the history below.
    Finished unstored =
        run_cli({"--archive", archive, "--no-archive", "--page", page, "-q", "-o", live, "汉口"}, out.path());
    ASSERT_EQ(unstored.exit_code, 0) << unstored.err.toStdString();

    Finished history = run_cli({"--archive", archive, "--history"}, out.path());
    EXPECT_EQ(history.exit_code, 0) << history.err.toStdString();
    QStringList fields = history.out.split(u'\t');
    // The whole output is split at tabs, so eight fields also mean a single line: a second read
    // would add seven more.
    ASSERT_EQ(fields.size(), 8) << history.out.toStdString(); // one read, seen twice
    EXPECT_EQ(fields[0], "1");
    EXPECT_EQ(fields[1], "武汉");
    EXPECT_TRUE(QDateTime::fromString(fields[2], "yyyy-MM-dd HH:mm").isValid()) << fields[2].toStdString();
    // Total, starting, ending and passing, then how often the read was seen. The last field
    // carries the line end because the output was not split into lines.
    EXPECT_EQ(fields.mid(3), (QStringList{"3", "2", "1", "0", "2\n"}));
    EXPECT_EQ(run_cli({"--archive", archive, "--history", "长沙"}, out.path()).out, "");

    const QString offline = out.filePath("offline");
    Finished again = run_cli({"--archive", archive, "--from-archive", "1", "-o", offline}, out.path());
    EXPECT_EQ(again.exit_code, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, "武汉\t共3\t始发2\t终到1\t过路0\tok\n");
    EXPECT_EQ(contents(offline + "/武汉_信息.txt"), contents(live + "/武汉_信息.txt"));
    // Joins each cell's value and type into one text, so that comparing the lists also catches a
    // number stored as text.
    const auto values = [](const QString& path) {
        QList<QStringList> rows;
        for (const auto& row : read_workbook(path).rows) {
            rows.append(QStringList());
            for (const auto& cell : row)
                rows.back().append(cell.value + u'/' + cell.type);
        }
        return rows;
    };
    const QList<QStringList> exported = values(offline + "/武汉_列车信息.xlsx");
    EXPECT_EQ(exported.size(), 4);
    EXPECT_EQ(exported, values(live + "/武汉_列车信息.xlsx"));

    Finished missing = run_cli({"--archive", archive, "--from-archive", "7", "-o", offline}, out.path());
    // A number that is not in the archive is status 1, while one that is no number at all is a
    // usage error with status 2.
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "ostrel-cli: 存档中没有编号为7的读取\n");
}

// A small read is stored beside its files, a large one before them; both with the page compressed while it was
// read, and both wholly in the archive's file once the run ends.
TEST(OstrelCli, StoresSmallAndLargeReadsWithTheirPagesWhole)
{
    QTemporaryDir out;
    const QString archive_path = out.filePath("archive.sqlite");
    QByteArray many_rows;
    for (int train = 0; train < 2500; ++train)
        many_rows += station_row({"G" + QByteArray::number(train), "武汉", "北京", "----", "08:00"});
    // The first page has three trains, the second 2500. As their trains differ they are stored as
    // two reads, numbered 1 and 2 in this order.
    const QByteArray pages[] = {contents(write_page(out.path())), station_page_around(many_rows)};
    for (const QByteArray& page : pages) {
        const QString file = out.filePath("station.html");
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::WriteOnly) && saved.write(page) == page.size());
        saved.close();
        const Finished run =
            run_cli({"--archive", archive_path, "--page", file, "-q", "-o", out.filePath("files"), "武汉"}, out.path());
        ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
        EXPECT_TRUE(QFile::exists(out.filePath("files/武汉_列车信息.xlsx")));
        // SQLite keeps recent changes in a "-wal" file beside the database until they are moved
        // into it. If it is gone, the archive is complete in one file and can be copied as such.
        EXPECT_FALSE(QFile::exists(archive_path + "-wal"));
    }
    QString notice;
    const std::unique_ptr<ostrel::Archive> archive = ostrel::Archive::open(archive_path, notice);
    ASSERT_TRUE(archive) << notice.toStdString();
    const std::size_t trains[] = {3, 2500};
    // Numbers start at 1, hence the step back by one for the arrays. The page must come back byte
    // for byte, not merely with the right number of trains.
    for (qint64 id : {1, 2}) {
        QString error;
        const std::optional<ostrel::ArchivedRead> stored = archive->read(id, error);
        ASSERT_TRUE(stored) << error.toStdString();
        EXPECT_EQ(stored->page_utf8, pages[id - 1]);
        EXPECT_EQ(stored->records.size(), trains[id - 1]);
    }
}

TEST(OstrelCli, ReadingAnArchiveThatIsNotThereSaysSoAndMakesNothing)
{
    QTemporaryDir out;
    // The folder is missing as well as the file, so the check at the end would notice either being
    // made, along with the output folder of the third run.
    const QString archive = out.filePath("存档夹/archive.sqlite");
    const QString offline = out.filePath("offline");
    const QStringList runs[] = {{"--history"}, {"--history", "武汉"}, {"--from-archive", "1", "-o", offline}};
    for (const QStringList& arguments : runs) {
        const Finished run = run_cli(QStringList{"--archive", archive} + arguments, out.path());
        EXPECT_EQ(run.exit_code, 1) << arguments.join(' ').toStdString();
        // The path is shown in the platform's own form, so the expected text has to be converted
        // too.
        EXPECT_EQ(run.err, "ostrel-cli: 存档" + QDir::toNativeSeparators(archive) + "不存在\n");
        EXPECT_EQ(run.out, QString());
    }
    EXPECT_EQ(entries(out.path()), QStringList());
}

// A stored list whose compressed data claims 16 bytes and inflates to 6 MiB of zeros: a whole list of blank trains,
// each four bytes one more empty text.
TEST(OstrelCli, AStoredReadThatInflatesPastItsClaimIsNotExported)
{
    QTemporaryDir out;
    const QString page = write_page(out.path());
    const QString archive = out.filePath("archive.sqlite");
    ASSERT_EQ(
        run_cli({"--archive", archive, "--page", page, "-q", "-o", out.filePath("live"), "武汉"}, out.path()).exit_code,
        0);
    // 24 << 18 is 6291456 bytes, or 6 MiB. Zeros compress to very little, so the stored blob stays
    // small.
    QByteArray blob = qCompress(QByteArray(24 << 18, '\0'));
    // qCompress puts the uncompressed length in front as four big-endian bytes. Overwriting just
    // these makes the blob claim 16 bytes while the compressed stream behind them stays valid, so
    // only the length gives it away.
    qToBigEndian(quint32(16), blob.data());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(archive.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* update = nullptr;
    // No WHERE clause is needed: the archive holds the single read stored above.
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE read_data SET records = ?1", -1, &update, nullptr), SQLITE_OK);
    sqlite3_bind_blob(update, 1, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
    // The statement has to go before the connection, as sqlite3_close refuses while one is open.
    // The database would then stay open in this process while the program reads it.
    sqlite3_finalize(update);
    sqlite3_close(db);

    const QString offline = out.filePath("offline");
    const Finished run = run_cli({"--archive", archive, "--from-archive", "1", "-o", offline}, out.path());
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "ostrel-cli: 存档中编号为1的读取已损坏\n");
    // The read is found damaged before the output folder is made, so nothing is left that could
    // pass for an export.
    EXPECT_FALSE(QFileInfo::exists(offline));
}

// A file that is not an archive is reported and left alone, and the run still succeeds, because
// storing is an extra here. Asking for the history of such a file fails, since there the archive
// is the whole point.
TEST(OstrelCli, AnArchiveItCannotUseCostsNeitherTheReadNorTheFiles)
{
    QTemporaryDir out;
    const QString page = write_page(out.path());
    const QString not_ours = out.filePath("notes.txt");
    QFile notes(not_ours);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly) && notes.write("行程笔记\n") > 0);
    notes.close();

    const Finished run = run_cli({"--archive", not_ours, "--page", page, "-o", out.path(), "武汉"}, out.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "武汉\t共3\t始发2\t终到1\t过路0\tok\n");
    EXPECT_EQ(run.err, "ostrel-cli: " + QDir::toNativeSeparators(not_ours) + "不是Ostrel的存档，未使用也未改动\n");
    EXPECT_EQ(contents(not_ours), "行程笔记\n");
    EXPECT_TRUE(QFile::exists(out.filePath("武汉_列车信息.xlsx")));
    EXPECT_EQ(run_cli({"--archive", not_ours, "--history"}, out.path()).exit_code, 1);
}

TEST(OstrelCli, TwoRunsStoringAtOnceBothSucceed)
{
    QTemporaryDir out;
    const QString page = write_page(out.path());
    const QString archive = out.filePath("archive.sqlite");
    // All the programs are started before any is waited for, so they overlap. The archive does not
    // exist beforehand, so they compete to create it as well as to write to it.
    std::vector<std::unique_ptr<CliProcess>> runs;
    // Four different stations give four separate reads, where one station repeated would be merged
    // into a single line. Each run has its own output folder, so the archive is the only thing
    // they share.
    for (const char* station : {"武汉", "汉口", "武昌", "武汉东"})
        runs.push_back(std::make_unique<CliProcess>(
            QStringLiteral(OSTREL_CLI),
            QStringList{"--archive", archive, "--page", page, "-q", "-o", out.filePath(station), station}, out.path()));
    for (const auto& run : runs) {
        const Finished finished = run->wait_normal_exit();
        EXPECT_EQ(finished.exit_code, 0) << finished.err.toStdString();
    }
    EXPECT_EQ(run_cli({"--archive", archive, "--history"}, out.path()).out.count(u'\n'), 4);
}

// Four runs, the first three against one archive: nothing to compare with, then a changed and an
// unchanged station, then the changed page again. The last names a file that is no archive.
TEST(OstrelCli, ChangesComparesEachStationWithItsLatestStoredReadWhoseTrainsDiffer)
{
    Site site;
    QTemporaryDir out;
    const QStringList archive = {"--archive", out.filePath("archive.sqlite"), "--changes", "--delay", "0"};
    Finished first =
        site.start(archive + QStringList{"-o", out.filePath("first"), "武汉", "长沙"}, out.path()).wait_normal_exit();
    EXPECT_EQ(first.exit_code, 0) << first.err.toStdString();
    // Having nothing to compare with is not an error: the line says so, the status stays 0 and no
    // workbook of changes is written.
    EXPECT_TRUE(first.out.contains("武汉\t没有可比较的先前存档\n")) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains("长沙\t没有可比较的先前存档\n")) << first.out.toStdString();
    EXPECT_FALSE(QFile::exists(out.filePath("first/武汉_变化.xlsx")));

    // G1 retimed, G3 stopped, D5 new; 长沙 as before; 西安 not on the site.
    site.server.set_response(search_target("武汉"),
                             Response::page(station_page({{"G1", "武汉", "北京", "----", "08:04"},
                                                          {"K9", "广州", "武汉", "10:00", "----"},
                                                          {"D5", "武汉", "上海", "----", "11:00"}})));
    const QString combined = out.filePath("全线.xlsx");
    // D5 is new, G3 has stopped, G1 is retimed and K9 is unchanged.
    const QString counts = "武汉\t新增1，停开1，改号0，改始发终到0，改点1，不变1\n";
    Finished second = site.start(archive + QStringList{"-q", "--combined", combined, "-o", out.filePath("second"),
                                                       "武汉", "长沙", "西安"},
                                 out.path())
                          .wait_normal_exit();
    EXPECT_EQ(second.exit_code, 1); // 西安
    // Quiet shows the counts all the same: they are what was asked for.
    EXPECT_EQ(second.out, counts + "长沙\t没有可比较的先前存档（先前存档的列车与本次相同）\n");
    EXPECT_TRUE(QFile::exists(out.filePath("second/武汉_列车信息.xlsx")));
    EXPECT_FALSE(QFile::exists(out.filePath("second/长沙_变化.xlsx")));
    const auto changes = read_workbook(out.filePath("second/武汉_变化.xlsx"));
    ASSERT_EQ(changes.load_error, "");
    // The heading and the three trains that changed; the unchanged K9 has no row.
    ASSERT_EQ(changes.rows.size(), 4u);
    EXPECT_EQ(changes.rows[3][1].value, "G1");
    // G1 left at 08:00 in the first read and leaves at 08:04 now, four minutes later.
    EXPECT_EQ(changes.rows[3][11].value, "+4");

    const auto book = read_workbook(combined);
    ASSERT_EQ(book.load_error, "");
    EXPECT_TRUE(book.bad_parts.isEmpty()) << book.bad_parts.join("; ").toStdString();
    // The changes come straight after the summary, ahead of the stations; 西安 was not read and
    // appears in neither list.
    EXPECT_EQ(book.sheet_names, QStringList({"汇总", "变化", "武汉", "长沙"}));
    const auto& sheet = book.sheets.at("变化");
    ASSERT_EQ(sheet.size(), 3u);
    const QStringList heading = {"车站", "新增", "停开", "改号", "改始发终到", "改点", "不变"};
    const QStringList wuhan = {"武汉", "1", "1", "0", "0", "1", "1"};
    for (int c = 0; c < heading.size(); ++c) {
        EXPECT_EQ(sheet[0][std::size_t(c)].value, heading[c]);
        EXPECT_EQ(sheet[1][std::size_t(c)].value, wuhan[c]);
        // The station's name is text and the counts beside it are numbers.
        EXPECT_EQ(sheet[1][std::size_t(c)].type, c == 0 ? "s" : "n") << c;
    }
    EXPECT_EQ(sheet[2][0].value, "长沙");
    // With nothing to compare, the explanation takes the place of the first count, so that the row
    // is not mistaken for one of zero changes.
    EXPECT_EQ(sheet[2][1].value, "没有可比较的先前存档（先前存档的列车与本次相同）");

    // Read again unchanged: still compared with the first read, the latest whose trains differ.
    Finished third =
        site.start(archive + QStringList{"-q", "-o", out.filePath("third"), "武汉"}, out.path()).wait_normal_exit();
    EXPECT_EQ(third.exit_code, 0) << third.err.toStdString();
    // The second run stored these same trains, so comparing with the newest read would find no
    // change. Getting the second run's counts again shows that reads with equal trains are passed
    // over until one differs.
    EXPECT_EQ(third.out, counts);

    // An archive it cannot use costs neither the read nor its files, but the comparison asked for fails.
    const QString not_ours = out.filePath("notes.txt");
    QFile notes(not_ours);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly) && notes.write("行程笔记\n") > 0);
    notes.close();
    Finished unusable =
        site.start({"--archive", not_ours, "--changes", "-q", "-o", out.filePath("fourth"), "武汉"}, out.path())
            .wait_normal_exit();
    // The same unusable file costs nothing without --changes. Here the comparison itself was asked
    // for, so the run fails although its workbook is written.
    EXPECT_EQ(unusable.exit_code, 1);
    EXPECT_EQ(unusable.out, "");
    EXPECT_TRUE(unusable.err.contains("ostrel-cli: 武汉：无法与存档比较：")) << unusable.err.toStdString();
    EXPECT_TRUE(QFile::exists(out.filePath("fourth/武汉_列车信息.xlsx")));
    EXPECT_EQ(contents(not_ours), "行程笔记\n");
}
