// SPDX-License-Identifier: MIT
// Sweeps as the user runs them: real ostrel-cli processes against the local HTTPS site, killed, run twice at once,
// asked to wait, and stopped by a file-size limit; and the pacing rules they follow.

#include "archive/archive.h"
#include "lookup/retry_after.h"
#include "support/cli_process.h"
#include "support/https_server.h"
#include "support/site_environment.h"
#include "support/station_page.h"
#include "support/workbook_reader.h"
#include "sweep/request_pacer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/resource.h>

using ostrel::RequestPacer;
using ostrel::testing::CliProcess;
using ostrel::testing::Finished;
using ostrel::testing::HttpsServer;
using ostrel::testing::PageRow;
using ostrel::testing::RecordedRequest;
using ostrel::testing::Response;
using ostrel::testing::search_target;
using ostrel::testing::site_environment;
using ostrel::testing::station_page;
using namespace std::chrono_literals;

namespace {

// Six stations whose pages name each other as start and end stations: from 北京, breadth first, the sweep meets
// 天津 and 济南, then 南京 (from 天津) and 上海 (from 济南), then 合肥 (from 南京).
const std::vector<std::pair<QByteArray, QByteArray>>& network()
{
    static const std::vector<std::pair<QByteArray, QByteArray>> pages = {
        {"北京", station_page({{"G1", "北京", "天津", "----", "08:00"}, {"G2", "济南", "北京", "10:00", "----"}})},
        {"天津", station_page({{"G1", "北京", "天津", "08:30", "----"}, {"G3", "天津", "南京", "----", "09:00"}})},
        {"济南", station_page({{"G2", "济南", "北京", "----", "08:00"}, {"G4", "上海", "济南", "12:00", "----"}})},
        {"南京", station_page({{"G3", "天津", "南京", "12:00", "----"}, {"G5", "南京", "合肥", "----", "13:00"}})},
        {"上海", station_page({{"G4", "上海", "济南", "----", "08:00"}})},
        {"合肥", station_page({{"G5", "南京", "合肥", "14:00", "----"}})},
    };
    return pages;
}

QStringList names_in_order()
{
    QStringList names;
    for (const auto& [name, page] : network())
        names.append(QString::fromUtf8(name));
    return names;
}

class Site {
public:
    Site()
    {
        for (const auto& [name, page] : network())
            server.set_response(search_target(name), Response::page(page));
        archive_ = {QStringLiteral("--archive"), folder_.filePath(QStringLiteral("archive.sqlite"))};
    }
    // A station whose answer takes a few seconds to come whole, so that a process can be caught in its request.
    void answer_slowly(const QByteArray& station)
    {
        Response slow = Response::page(station_page({{"G9", "北京", "上海", "09:00", "09:05"}}));
        slow.drip_bytes = 64;
        slow.drip_interval = 100ms;
        server.set_response(search_target(station), slow);
    }
    // ostrel-cli aimed at this site, with this site's archive.
    std::unique_ptr<CliProcess> start(const QStringList& arguments, const std::function<void()>& in_child = {})
    {
        return std::make_unique<CliProcess>(QStringLiteral(OSTREL_CLI_FOR_TESTS), archive_ + arguments, folder_.path(),
                                            environment_, in_child);
    }
    // The same with the archive named by another path.
    std::unique_ptr<CliProcess> start_with_archive(const QString& archive, const QStringList& arguments)
    {
        return std::make_unique<CliProcess>(QStringLiteral(OSTREL_CLI_FOR_TESTS),
                                            QStringList{QStringLiteral("--archive"), archive} + arguments,
                                            folder_.path(), environment_);
    }
    Finished run(const QStringList& arguments) { return start(arguments)->wait(); }
    // The same program aimed at another address, with this site's archive and certificate.
    Finished run_at(const QString& url, const QStringList& arguments)
    {
        QProcessEnvironment environment = environment_;
        environment.insert(QStringLiteral("OSTREL_TEST_SOURCE_URL"), url);
        return CliProcess(QStringLiteral(OSTREL_CLI_FOR_TESTS), archive_ + arguments, folder_.path(), environment)
            .wait();
    }
    QString archive_path() const { return archive_[1]; }
    // The stations requested so far, in order, by name.
    QStringList requested() const
    {
        QStringList names;
        for (const RecordedRequest& request : server.requests())
            names.append(QString::fromUtf8(QByteArray::fromPercentEncoding(request.target.split('=').value(1))));
        return names;
    }

    HttpsServer server;

private:
    QTemporaryDir folder_;
    QProcessEnvironment environment_ = site_environment(server, folder_.path());
    QStringList archive_;
};

// The --sweeps line of `name`, split into its seven fields.
QStringList sweep_line(Site& site, const QString& name)
{
    const Finished listed = site.run({QStringLiteral("--sweeps")});
    EXPECT_EQ(listed.exit_code, 0) << listed.err.toStdString();
    const QStringList lines = listed.out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), QStringLiteral("名称\t开始\t结束\t车站数\t已读\t失败\t未读"));
    for (const QString& line : lines.sliced(1)) {
        if (line.startsWith(name + u'\t'))
            return line.split(u'\t');
    }
    return {};
}

int count(const QStringList& names, const QString& name)
{
    return static_cast<int>(names.count(name));
}

} // namespace

TEST(Sweep, KilledMidRequestAndResumedReadsEveryStationAndNoStoredOneAgain)
{
    Site site;
    site.answer_slowly("南京"); // the fourth station met
    const auto first = site.start({"--sweep", "十二月", "--discover", "--delay", "0", "北京"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requested().contains(QStringLiteral("南京")); }, 30000));
    first->signal(SIGKILL);
    first->wait();
    EXPECT_EQ(site.requested(), names_in_order().first(4)); // breadth first
    const QStringList killed = sweep_line(site, QStringLiteral("十二月"));
    ASSERT_EQ(killed.size(), 7);
    EXPECT_EQ(killed[2], QString()); // unfinished
    // 合肥 is met only in 南京's page, which never came whole.
    EXPECT_EQ(killed.sliced(3), (QStringList{"5", "3", "0", "2"}));

    site.server.set_response(search_target("南京"), Response::page(network()[3].second));
    // The same command again, with the workbooks: each station's files for those read now, the combined one from
    // every station the sweep has read.
    QTemporaryDir out;
    const Finished resumed = site.run({"--sweep", "十二月", "--discover", "--delay", "0", "-o", out.path(),
                                       "--combined", out.filePath("全网.xlsx"), "北京"});
    EXPECT_EQ(resumed.exit_code, 0) << resumed.err.toStdString();
    EXPECT_EQ(QDir(out.path()).entryList({"*_列车信息.xlsx"}, QDir::Files, QDir::Name),
              (QStringList{"上海_列车信息.xlsx", "南京_列车信息.xlsx", "合肥_列车信息.xlsx"}));
    const auto book = ostrel::testing::read_workbook(out.filePath("全网.xlsx"));
    ASSERT_EQ(book.load_error, "");
    EXPECT_EQ(book.sheet_names, QStringList{"汇总"} + names_in_order());
    EXPECT_EQ(book.sheets.at("合肥").at(1).at(0).value, "G5");
    // One line per station read in this run, as standard output is no terminal.
    EXPECT_EQ(resumed.out.count(QStringLiteral("\tok\n")), 3);
    // The three stored before the kill are never asked for again; the one cut off, never stored, is.
    const QStringList requested = site.requested();
    for (const QString& station : names_in_order())
        EXPECT_EQ(count(requested, station), station == QStringLiteral("南京") ? 2 : 1) << station.toStdString();
    const QStringList finished = sweep_line(site, QStringLiteral("十二月"));
    ASSERT_EQ(finished.size(), 7);
    EXPECT_NE(finished[2], QString());
    EXPECT_EQ(finished.sliced(3), (QStringList{"6", "6", "0", "0"}));

    // Resumed once more, a finished sweep asks the site for nothing.
    EXPECT_EQ(site.run({"--sweep", "十二月"}).exit_code, 0);
    EXPECT_EQ(site.requested().size(), requested.size());
}

TEST(Sweep, ASecondProcessOnTheSameSweepIsRefusedAndRequestsNothing)
{
    Site site;
    site.answer_slowly("天津");
    const QStringList sweep = {"--sweep", "两处", "--delay", "0", "北京", "天津", "济南"};
    const auto first = site.start(sweep);
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requested().contains(QStringLiteral("天津")); }, 30000));
    const Finished second = site.run(sweep);
    EXPECT_EQ(second.exit_code, 1);
    EXPECT_TRUE(second.err.contains(QStringLiteral("扫描“两处”正由另一个进程（进程号"))) << second.err.toStdString();
    const Finished done = first->wait();
    EXPECT_EQ(done.exit_code, 0) << done.err.toStdString();
    EXPECT_EQ(site.requested(), (QStringList{"北京", "天津", "济南"}));
    // Another sweep is not held up by it.
    EXPECT_EQ(site.run({"--sweep", "另一个", "--delay", "0", "上海"}).exit_code, 0);
}

TEST(Sweep, WaitsOutRetryAfterAndKeepsOneSecondBetweenRequestsByDefault)
{
    Site site;
    Response busy;
    busy.status = 429;
    busy.headers = {{"Retry-After", "2"}};
    site.server.set_responses(search_target("天津"), {busy, Response::page(network()[1].second)});
    const Finished asked = site.run({"--sweep", "稍候", "--delay", "0", "北京", "天津"});
    EXPECT_EQ(asked.exit_code, 0) << asked.err.toStdString();
    EXPECT_TRUE(asked.err.contains(QStringLiteral("网站答复429，2秒后再试天津"))) << asked.err.toStdString();
    const QList<RecordedRequest>& requests = site.server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_GE(requests[2].received_at - requests[1].received_at, 1950ms);
    EXPECT_EQ(sweep_line(site, QStringLiteral("稍候")).sliced(3), (QStringList{"2", "2", "0", "0"}));

    const Finished paced = site.run({"--sweep", "默认", "济南", "南京", "上海"});
    EXPECT_EQ(paced.exit_code, 0) << paced.err.toStdString();
    ASSERT_EQ(requests.size(), 6);
    // Measured where each request's head arrives, after a TLS handshake whose length varies by some milliseconds.
    for (int i = 4; i < 6; ++i)
        EXPECT_GE(requests[i].received_at - requests[i - 1].received_at, 950ms) << i;
}

TEST(Sweep, AFullDiskStopsTheSweepResumably)
{
    Site site;
    ASSERT_EQ(site.run({"--sweep", "满", "--delay", "0", "北京"}).exit_code, 0);
    // A station far too large for the room left.
    QByteArray rows;
    for (int i = 0; i < 8000; ++i)
        rows += ostrel::testing::station_row({"K" + QByteArray::number(i), "北京", "天津", "01:00", "01:05"});
    site.server.set_response(search_target("天津"), Response::page(ostrel::testing::station_page_around(rows)));
    const qint64 size = QFileInfo(site.archive_path()).size();
    const Finished full = site.start({"--sweep", "满", "--delay", "0", "天津", "济南"},
                                     [size] {
                                         // Room for the log's index, not for the large read.
                                         const rlimit limit{rlim_t(size + 65536), rlim_t(size + 65536)};
                                         setrlimit(RLIMIT_FSIZE, &limit);
                                     })
                              ->wait();
    EXPECT_EQ(full.exit_code, 1);
    EXPECT_TRUE(full.err.contains(QStringLiteral("天津未存档"))) << full.err.toStdString();
    EXPECT_EQ(site.requested(), (QStringList{"北京", "天津"})); // stopped: nothing more asked of the site
    EXPECT_EQ(sweep_line(site, QStringLiteral("满")).sliced(3), (QStringList{"3", "1", "0", "2"}));

    const Finished resumed = site.run({"--sweep", "满", "--delay", "0"});
    EXPECT_EQ(resumed.exit_code, 0) << resumed.err.toStdString();
    EXPECT_EQ(site.requested(), (QStringList{"北京", "天津", "天津", "济南"}));
    EXPECT_EQ(sweep_line(site, QStringLiteral("满")).sliced(3), (QStringList{"3", "3", "0", "0"}));
}

TEST(Sweep, ASiteOutOfReachStopsTheSweepResumablyAfterThreeStations)
{
    Site site;
    const Finished stopped = site.run_at(QStringLiteral("https://127.0.0.1:%1").arg(ostrel::testing::closed_port()),
                                         {"--sweep", "断网", "--delay", "0", "北京", "天津", "济南", "南京"});
    EXPECT_EQ(stopped.exit_code, 1);
    EXPECT_TRUE(stopped.err.contains(QStringLiteral("连续3站无法访问网站，扫描停止；其余1站未读")))
        << stopped.err.toStdString();
    EXPECT_EQ(sweep_line(site, QStringLiteral("断网")).sliced(2), (QStringList{"", "4", "0", "3", "1"}));
    const Finished resumed = site.run({"--sweep", "断网", "--delay", "0"});
    EXPECT_EQ(resumed.exit_code, 0) << resumed.err.toStdString();
    EXPECT_EQ(site.requested(), names_in_order().first(4));
}

TEST(Sweep, UsageErrors)
{
    Site site;
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{"--sweep", " "}, "--sweep 须给出扫描的名称"},
        {{"--discover", "北京"}, "只用于 --sweep"},
        {{"--sweep", "x", "--max-stations", "0", "北京"}, "--max-stations 须为正整数"},
        {{"--sweeps", "北京"}, "--sweeps 只列出"},
        {{"--sweep", "x", "--page", "p.html", "北京"}, "不能与"},
        {{"--sweep", "x", "--no-archive", "北京"}, "不能与"},
        {{"--sweep", "没有的扫描"}, "存档中没有扫描“没有的扫描”"},
    };
    for (const auto& [arguments, message] : cases) {
        const Finished run = site.run(arguments);
        EXPECT_EQ(run.exit_code, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(message)) << run.err.toStdString();
    }
    EXPECT_TRUE(site.requested().isEmpty());
}

TEST(Sweep, RetryAfterInSecondsOrAsAnHttpDateAndNeverPastTheLimit)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-14T09:00:00Z"), Qt::ISODate);
    const std::vector<std::pair<QByteArray, std::optional<std::chrono::seconds>>> cases = {
        {"2", 2s},
        {" 120 ", 120s},
        {"0", 0s},
        {"86400", 600s},
        {"99999999999999999999999", 600s},
        {"Mon, 14 Dec 2026 09:01:30 GMT", 90s},
        {"Mon, 14 Dec 2026 08:00:00 GMT", 0s}, // already past
        {"Tue, 15 Dec 2026 09:00:00 GMT", 600s},
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"soon", std::nullopt},
        {"2026-12-14 09:01:30", std::nullopt},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(ostrel::retry_after(value, now, 600s), expected) << value.toStdString();
}

TEST(Sweep, PacingKeepsTheDelayHonoursTheSiteAndBacksOffUpToAMinute)
{
    const RequestPacer::Clock::time_point t0{};
    RequestPacer pacer(1500ms);
    EXPECT_EQ(pacer.wait(t0), 0ms); // the first request at once
    pacer.started(t0);
    EXPECT_EQ(pacer.wait(t0 + 1s), 500ms);
    // Failures in a row: 1, 2, 4 … seconds after each, never past a minute; the site's own word when longer.
    std::vector<std::chrono::milliseconds> waits;
    for (int failure = 1; failure <= 8; ++failure) {
        pacer.site_failed(std::nullopt, t0 + 1h * failure);
        waits.push_back(pacer.wait(t0 + 1h * failure));
    }
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s}));
    pacer.answered();
    pacer.site_failed(5s, t0 + 10h);
    EXPECT_EQ(pacer.wait(t0 + 10h), 5s);
    pacer.site_failed(0s, t0 + 11h); // a second failure in a row backs off though the site says no wait
    EXPECT_EQ(pacer.wait(t0 + 11h), 2s);
}

namespace {

// The sweep's end as the archive keeps it, to the millisecond.
QDateTime finished_at(const Site& site, const QString& name)
{
    QString notice, error;
    const std::unique_ptr<ostrel::Archive> archive = ostrel::Archive::open(site.archive_path(), notice);
    EXPECT_TRUE(archive) << notice.toStdString();
    const std::optional<ostrel::SweepInfo> sweep = archive ? archive->sweep_named(name, error) : std::nullopt;
    EXPECT_TRUE(sweep) << error.toStdString();
    return sweep ? sweep->finished_at : QDateTime();
}

} // namespace

TEST(Sweep, EarlierAndLaterFollowTheOrderBegunAndARunReadingNothingKeepsTheEnd)
{
    Site site;
    site.server.set_response(search_target("天津"), Response{404, {}, "gone"});
    EXPECT_EQ(site.run({"--sweep", "一月", "--delay", "0", "北京", "天津"}).exit_code, 1);
    site.server.set_response(search_target("天津"), Response::page(network()[1].second));
    ASSERT_EQ(site.run({"--sweep", "二月", "--delay", "0", "北京", "济南"}).exit_code, 0);

    // The same command again with nothing left to read.
    const QDateTime second_end = finished_at(site, QStringLiteral("二月"));
    ASSERT_TRUE(second_end.isValid());
    QTest::qWait(20);
    EXPECT_EQ(site.run({"--sweep", "二月", "--delay", "0"}).exit_code, 0);
    EXPECT_EQ(finished_at(site, QStringLiteral("二月")), second_end);

    // The older sweep resumed, 天津 read at last, ends after the newer one and is still the earlier.
    const Finished resumed = site.run({"--sweep", "一月", "--delay", "0"});
    EXPECT_EQ(resumed.exit_code, 0) << resumed.err.toStdString();
    EXPECT_GT(finished_at(site, QStringLiteral("一月")), second_end);
    const Finished changes = site.run({"--network-changes"});
    EXPECT_EQ(changes.exit_code, 0) << changes.err.toStdString();
    EXPECT_TRUE(changes.err.contains(QStringLiteral("比较“一月”与“二月”"))) << changes.err.toStdString();
    // G3 is only at 天津, which 二月 never read.
    const Finished train = site.run({"--train", "G3"});
    EXPECT_EQ(train.exit_code, 1);
    EXPECT_TRUE(train.err.contains(QStringLiteral("扫描“二月”中没有车次G3"))) << train.err.toStdString();
}

TEST(Sweep, ASiteAnsweringOnlyErrorsStopsTheSweepResumablyAndASweepReadingNothingIsNoDefault)
{
    Site site;
    ASSERT_EQ(site.run({"--sweep", "一月", "--delay", "0", "北京", "天津"}).exit_code, 0);
    // Every station failed, none through the site's trouble: finished, and nothing to describe a network by.
    EXPECT_EQ(site.run({"--sweep", "空", "--delay", "0", "西安", "兰州"}).exit_code, 1);
    EXPECT_EQ(sweep_line(site, QStringLiteral("空")).sliced(3), (QStringList{"2", "0", "2", "0"}));
    const Finished train = site.run({"--train", "G1"});
    EXPECT_EQ(train.exit_code, 0) << train.err.toStdString();
    const Finished changes = site.run({"--network-changes"});
    EXPECT_EQ(changes.exit_code, 1);
    EXPECT_TRUE(changes.err.contains(QStringLiteral("已完成的扫描只有1个"))) << changes.err.toStdString();

    const QStringList stations = {"济南", "南京", "上海", "合肥"};
    for (const QString& station : stations)
        site.server.set_response(search_target(station.toUtf8()), Response{500, {}, "down"});
    const Finished stopped = site.run(QStringList{"--sweep", "风暴", "--delay", "0"} + stations);
    EXPECT_EQ(stopped.exit_code, 1);
    EXPECT_TRUE(stopped.err.contains(QStringLiteral("连续3站网站只答复错误（网站答复500），扫描停止；其余1站未读")))
        << stopped.err.toStdString();
    EXPECT_EQ(sweep_line(site, QStringLiteral("风暴")).sliced(2), (QStringList{"", "4", "0", "3", "1"}));

    for (int i = 0; i < stations.size(); ++i)
        site.server.set_response(search_target(stations[i].toUtf8()), Response::page(network()[i + 2].second));
    const Finished resumed = site.run({"--sweep", "风暴", "--delay", "0"});
    EXPECT_EQ(resumed.exit_code, 0) << resumed.err.toStdString();
    EXPECT_EQ(sweep_line(site, QStringLiteral("风暴")).sliced(3), (QStringList{"4", "4", "0", "0"}));
}

TEST(Sweep, TheSameArchiveThroughALinkIsTheSameSweepsLock)
{
    Site site;
    QTemporaryDir elsewhere;
    const QString link = elsewhere.filePath(QStringLiteral("link.sqlite"));
    ASSERT_EQ(site.run({"--sweep", "链接", "--delay", "0", "北京"}).exit_code, 0); // the file to link to
    ASSERT_TRUE(QFile::link(site.archive_path(), link));
    site.answer_slowly("天津");
    const QStringList sweep = {"--sweep", "链接", "--delay", "0", "天津", "济南"};
    const auto first = site.start(sweep);
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requested().contains(QStringLiteral("天津")); }, 30000));
    const Finished second = site.start_with_archive(link, sweep)->wait();
    EXPECT_EQ(second.exit_code, 1);
    EXPECT_TRUE(second.err.contains(QStringLiteral("扫描“链接”正由另一个进程（进程号"))) << second.err.toStdString();
    const Finished done = first->wait();
    EXPECT_EQ(done.exit_code, 0) << done.err.toStdString();
    EXPECT_EQ(site.requested(), (QStringList{"北京", "天津", "济南"}));
    // No lock is left beside the link for a later run to meet.
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"link.sqlite"});
}

TEST(Sweep, ProfileWritesEachStationsProfileBesideItsFilesAndNeedsAFolder)
{
    Site site;
    QTemporaryDir out;
    const Finished swept = site.run({"--sweep", "概况", "--delay", "0", "--profile", "-o", out.path(), "北京", "天津"});
    EXPECT_EQ(swept.exit_code, 0) << swept.err.toStdString();
    EXPECT_EQ(QDir(out.path()).entryList({"*_概况.xlsx"}, QDir::Files, QDir::Name),
              (QStringList{"北京_概况.xlsx", "天津_概况.xlsx"}));
    const auto book = ostrel::testing::read_workbook(out.filePath("北京_概况.xlsx"));
    EXPECT_EQ(book.load_error, "");

    const Finished without_folder = site.run({"--sweep", "概况", "--profile", "济南"});
    EXPECT_EQ(without_folder.exit_code, 2);
    EXPECT_TRUE(without_folder.err.contains(QStringLiteral("--sweep 与 --profile 同用须以 -o 给出写概况的文件夹")))
        << without_folder.err.toStdString();
    EXPECT_EQ(site.requested(), (QStringList{"北京", "天津"}));
}
