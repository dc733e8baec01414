// SPDX-License-Identifier: MIT
#include "cli/sheet_names.h"
#include "support/files.h"
#include "support/https_server.h"
#include "support/station_page.h"
#include "support/workbook_reader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

using ostrel::testing::contents;
using ostrel::testing::entries;
using ostrel::testing::HttpsServer;
using ostrel::testing::kSearchPath;
using ostrel::testing::read_workbook;
using ostrel::testing::Response;
using ostrel::testing::station_page;
using namespace std::chrono_literals;

namespace {

struct Finished {
    int exit_code = -1;
    QString out;
    QString err;
};

// Starts the program without blocking the event loop, which the test server lives on.
class CliProcess {
public:
    CliProcess(const QString& program, const QStringList& arguments, const QString& folder,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.setWorkingDirectory(folder);
        process_.setProcessEnvironment(environment);
        process_.start();
    }
    ~CliProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    void interrupt() { ::kill(static_cast<pid_t>(process_.processId()), SIGINT); }
    // Standard error so far; signals sent in a row may merge, so a second Ctrl+C waits for the first one's notice.
    bool wait_for_error(const QString& text)
    {
        return QTest::qWaitFor(
            [&] {
                err_ += QString::fromUtf8(process_.readAllStandardError());
                return err_.contains(text);
            },
            30000);
    }
    Finished wait()
    {
        const bool ended = QTest::qWaitFor([this] { return process_.state() == QProcess::NotRunning; }, 60000);
        EXPECT_TRUE(ended) << "ostrel-cli did not end";
        EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
        return {process_.exitCode(), QString::fromUtf8(process_.readAllStandardOutput()),
                err_ + QString::fromUtf8(process_.readAllStandardError())};
    }

private:
    QProcess process_;
    QString err_;
};

Finished run_cli(const QStringList& arguments, const QString& folder)
{
    return CliProcess(QStringLiteral(OSTREL_CLI), arguments, folder).wait();
}

QByteArray search_target(const QByteArray& station)
{
    return kSearchPath + "?name=" + station.toPercentEncoding();
}

// A site with a page for each of a few stations; others get 404.
class Site {
public:
    Site()
    {
        const QString ca = folder_.filePath(QStringLiteral("ca.pem"));
        QFile file(ca);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(HttpsServer::test_certificate_pem()) > 0);
        environment_.insert(QStringLiteral("OSTREL_TEST_SOURCE_URL"), server.base_url());
        environment_.insert(QStringLiteral("OSTREL_TEST_CA_FILE"), ca);
        server.set_response(search_target("武汉"),
                            Response::page(station_page({{"G1", "武汉", "北京", "----", "08:00"},
                                                         {"G3", "武汉", "北京", "----", "08:00"},
                                                         {"K9", "广州", "武汉", "10:00", "----"}})));
        server.set_response(search_target("长沙"),
                            Response::page(station_page({{"G5", "北京", "广州", "09:00", "09:05"}})));
    }
    CliProcess start(const QStringList& arguments, const QString& folder)
    {
        return CliProcess(QStringLiteral(OSTREL_CLI_FOR_TESTS), arguments, folder, environment_);
    }

    HttpsServer server;

private:
    QTemporaryDir folder_;
    QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
};

// A page of many trains, so that writing its workbook takes long enough to be interrupted.
QByteArray big_page(int trains)
{
    QByteArray html = "<html><body><table><tr><th>车次</th><th>类型</th><th>始发站</th><th>-</th><th>-</th>"
                      "<th>到点</th><th>开点</th><th>终到站</th></tr>";
    for (int i = 0; i < trains; ++i)
        html += "<tr><td><a href='#'>G" + QByteArray::number(i) +
                "</a></td><td>x</td><td>北京</td><td>x</td><td>y</td><td>08:00</td><td>08:05</td><td>上海</td>"
                "<td>more</td></tr>\n";
    return html + "</table></body></html>";
}

} // namespace

TEST(OstrelCli, RunsEachStationInOrderAndGoesOnPastAFailure)
{
    Site site;
    QTemporaryDir out;
    Finished run = site.start({"--delay", "0", "-o", out.path(), "武汉", "西安", "长沙"}, out.path()).wait();

    EXPECT_EQ(run.exit_code, 1);
    ASSERT_EQ(site.server.requests().size(), 3);
    EXPECT_EQ(site.server.requests()[1].target, search_target("西安"));
    // Not a terminal: one plain line per station.
    EXPECT_EQ(run.out, "武汉\t共3\t始发2\t终到1\t过路0\tok\n"
                       "西安\t失败：无法获取西安的列车信息\n"
                       "长沙\t共1\t始发0\t终到0\t过路1\tok\n");
    EXPECT_EQ(run.err, "ostrel-cli: 西安：无法获取西安的列车信息\n") << run.err.toStdString();
    EXPECT_EQ(entries(out.path()),
              QStringList({"武汉_信息.txt", "武汉_列车信息.xlsx", "长沙_信息.txt", "长沙_列车信息.xlsx"}));
    EXPECT_EQ(contents(out.filePath("武汉_信息.txt")).count("经检测，【"), 1);
    const auto book = read_workbook(out.filePath("武汉_列车信息.xlsx"));
    ASSERT_EQ(book.load_error, "");
    ASSERT_EQ(book.rows.size(), 4u);
    EXPECT_EQ(book.rows[1][0].value, "G1");
    EXPECT_EQ(book.rows[3][0].value, "K9");
}

TEST(OstrelCli, ReadsStationNamesFromAGbkFileAfterTheArguments)
{
    Site site;
    QTemporaryDir out;
    const QString list = out.filePath("stations.txt");
    QFile file(list);
    // "长沙", a blank line, " 武汉 " in GBK with Windows line ends.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xB3\xA4\xC9\xB3\r\n\r\n \xCE\xE4\xBA\xBA \r\n");
    file.close();
    Finished run =
        site.start({"-q", "--delay", "0", "--from", list, "-o", out.filePath("new/folder"), "长沙"}, out.path()).wait();
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    QStringList targets;
    for (const auto& request : site.server.requests())
        targets.append(QString::fromLatin1(request.target));
    EXPECT_EQ(targets,
              QStringList({QString::fromLatin1(search_target("长沙")), QString::fromLatin1(search_target("长沙")),
                           QString::fromLatin1(search_target("武汉"))}));
    EXPECT_TRUE(QFile::exists(out.filePath("new/folder/武汉_列车信息.xlsx")));
}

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
    EXPECT_EQ(contents(out.filePath("武汉_信息.txt")), "\n");

    run = run_cli({"--page", out.filePath("missing.html"), "-o", out.path(), "武汉"}, out.path());
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.startsWith("ostrel-cli: 武汉：无法读取网页文件")) << run.err.toStdString();
}

TEST(OstrelCli, WritesTheCombinedWorkbookWithExcelSheetNames)
{
    Site site;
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
                       .wait();
    EXPECT_EQ(run.exit_code, 1); // 西安
    const auto book = read_workbook(combined);
    ASSERT_EQ(book.load_error, "");
    EXPECT_TRUE(book.bad_parts.isEmpty()) << book.bad_parts.join("; ").toStdString();
    const QString cut = QString::fromUtf8(long_name).left(28);
    EXPECT_EQ(book.sheet_names, QStringList({"汇总", "武汉", QString::fromUtf8(long_name).left(31), cut + "(2)",
                                             "汇总(2)", "北京_南_", "长沙"}));
    const auto& summary = book.sheets.at("汇总");
    ASSERT_EQ(summary.size(), 7u);
    EXPECT_EQ(summary[0][0].value, "站名");
    EXPECT_EQ(summary[0][5].value, "重复信息");
    EXPECT_EQ(summary[1][0].value, "武汉");
    EXPECT_EQ(summary[1][1].value, "3");
    EXPECT_EQ(summary[1][1].type, "n");
    EXPECT_EQ(summary[1][2].value, "2");
    EXPECT_EQ(summary[1][5].value, "1");
    EXPECT_EQ(summary[3][0].value, QString::fromUtf8(long_name + "北")); // the whole name, whatever the sheet's
    EXPECT_EQ(summary[6][4].value, "1");
    const auto& wuhan = book.sheets.at("武汉");
    ASSERT_EQ(wuhan.size(), 4u);
    EXPECT_EQ(wuhan[0][3].value, "终到站");
    EXPECT_EQ(wuhan[3][0].value, "K9");
}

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
        {{"--from", "missing.txt"}, "无法读取站名文件"},
        {{"-o"}, "缺少"},
        {{""}, "站名不能为空"},
    };
    for (const auto& c : cases) {
        const Finished run = run_cli(c.arguments, out.path());
        EXPECT_EQ(run.exit_code, 2) << c.reason;
        EXPECT_EQ(run.out, "");
        const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << run.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith("ostrel-cli: ") && lines[0].contains(QString::fromUtf8(c.reason)))
            << lines[0].toStdString();
        EXPECT_EQ(lines[1], "请用 ostrel-cli --help 查看用法。");
    }
    Finished help = run_cli({"--help"}, out.path());
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.startsWith("用法：ostrel-cli [选项] 站名...")) << help.out.toStdString();
    EXPECT_EQ(run_cli({"-v"}, out.path()).out, "ostrel-cli 1.0\n");
    EXPECT_TRUE(entries(out.path()).isEmpty());
}

TEST(OstrelCli, CtrlCDuringARequestStopsAfterTheFilesWritten)
{
    Site site;
    Response slow = Response::page(station_page({{"G7", "北京", "上海", "09:00", "09:05"}}));
    slow.drip_bytes = 1;
    slow.drip_interval = 100ms;
    site.server.set_response(search_target("西安"), slow);
    QTemporaryDir out;
    CliProcess cli = site.start({"--delay", "0", "-o", out.path(), "武汉", "西安", "长沙"}, out.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.server.requests().size() == 2; }, 20000));
    cli.interrupt();
    const Finished run = cli.wait();
    EXPECT_EQ(run.exit_code, 130);
    EXPECT_EQ(run.out, "武汉\t共3\t始发2\t终到1\t过路0\tok\n");
    EXPECT_EQ(entries(out.path()), QStringList({"武汉_信息.txt", "武汉_列车信息.xlsx"}));
    EXPECT_EQ(site.server.requests().size(), 2);
}

TEST(OstrelCli, CtrlCWhileWritingLeavesOnlyCompleteFiles)
{
    QTemporaryDir out;
    const QString page = out.filePath("page.html");
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(big_page(20000));
    file.close();
    const QString folder = out.filePath("out");
    const auto writing = [&] {
        return !QDir(folder).entryList({".ostrel-*.tmp"}, QDir::Files | QDir::Hidden).isEmpty();
    };

    // Once: the file being written is finished, with its companion, and the run ends there.
    {
        CliProcess cli(QStringLiteral(OSTREL_CLI), {"-q", "--page", page, "-o", folder, "北京"}, out.path());
        ASSERT_TRUE(QTest::qWaitFor(writing, 30000));
        cli.interrupt();
        const Finished run = cli.wait();
        EXPECT_EQ(run.exit_code, 130) << run.err.toStdString();
        EXPECT_EQ(entries(folder), QStringList({"北京_信息.txt", "北京_列车信息.xlsx"}));
        EXPECT_EQ(read_workbook(QDir(folder).filePath("北京_列车信息.xlsx")).rows.size(), 20001u);
    }
    // Twice: at once, and the temporary file goes with it; the files of the run before stay whole.
    {
        CliProcess cli(QStringLiteral(OSTREL_CLI), {"-q", "--page", page, "-o", folder, "北京"}, out.path());
        ASSERT_TRUE(QTest::qWaitFor(writing, 30000));
        cli.interrupt();
        ASSERT_TRUE(cli.wait_for_error("再按 Ctrl+C 立即停止"));
        cli.interrupt();
        const Finished run = cli.wait();
        EXPECT_EQ(run.exit_code, 130) << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith("ostrel-cli: 已中断\n")) << run.err.toStdString(); // ended at once
        EXPECT_EQ(entries(folder), QStringList({"北京_信息.txt", "北京_列车信息.xlsx"}));
        EXPECT_EQ(read_workbook(QDir(folder).filePath("北京_列车信息.xlsx")).rows.size(), 20001u);
    }
}

TEST(OstrelCli, SheetNamesFollowExcelsRules)
{
    const QString astral = QString::fromUtf8("\xF0\x9F\x9A\x84");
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
    for (const auto& c : cases)
        EXPECT_EQ(ostrel::cli::worksheet_names(c.wanted, {"汇总", "History"}), c.names)
            << c.wanted.join(',').toStdString();
}
