// SPDX-License-Identifier: MIT
// The sweep's core as a front end drives it, against the local HTTPS site: paused, it asks for nothing; continued,
// it keeps the wait between two requests; and the words both front ends give its figures in.

#include "fetch/network_page_fetcher.h"
#include "support/https_server.h"
#include "support/station_page.h"
#include "sweep/sweep.h"
#include "sweep/sweep_figures_text.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using ostrel::testing::HttpsServer;
using ostrel::testing::Response;
using ostrel::testing::search_target;
using ostrel::testing::station_page;

namespace {

// Pauses the sweep once `pause_after` stations are read; keeps what it was told.
class PausingReporter : public ostrel::SweepReporter {
public:
    // Counts from 1: the check runs after a station is appended, so 0 never pauses.
    explicit PausingReporter(int pause_after) : pause_after_(pause_after) {}
    void progressed(const ostrel::SweepFigures& figures) override { last = figures; }
    void station_read(const QString& station, const ostrel::TrainCounts&) override
    {
        read.append(station);
        // Equality, not "at least": the sweep is paused once, from inside its own callback, and
        // stations read after it continues do not pause it again.
        if (read.size() == pause_after_)
            sweep->pause();
    }
    void station_failed(const QString& station, const QString& reason) override
    {
        // Failed stations and general problems share one list, so a single check for an empty list
        // covers both.
        failed.append(station + u'：' + reason);
    }
    void note(const QString&) override {}
    void problem(const QString& message) override { failed.append(message); }

    // Set after construction, because the sweep takes the reporter in its own constructor. It must
    // be set before the sweep starts if the reporter is to pause it; with a pause count of 0 it is
    // never used and may stay null.
    ostrel::Sweep* sweep = nullptr;
    QStringList read, failed;
    ostrel::SweepFigures last;

private:
    int pause_after_;
};

} // namespace

TEST(SweepCore, APausedSweepAsksForNothingAndContinuingKeepsTheWaitBetweenRequests)
{
    HttpsServer server;
    const QStringList stations = {"北京", "天津", "济南"};
    for (const QString& station : stations)
        server.set_response(search_target(station.toUtf8()),
                            Response::page(station_page({{"G1", "北京", "济南", "08:00", "08:02"}})));
    QTemporaryDir dir;
    QString notice, error;
    const std::unique_ptr<ostrel::Archive> archive = ostrel::Archive::open(dir.filePath("archive.sqlite"), notice);
    ASSERT_TRUE(archive) << notice.toStdString();
    const std::optional<ostrel::SweepInfo> info = archive->open_sweep(QStringLiteral("暂停"), error);
    ASSERT_TRUE(info && archive->add_sweep_stations(info->id, stations, error)) << error.toStdString();

    PausingReporter reporter(1);
    // The 1000ms is the wait between requests that the timings below are measured against.
    ostrel::Sweep sweep({server.base_url(), 1000ms, false, 10}, *archive, *info, reporter,
                        [](QString&) { return std::make_unique<ostrel::NetworkPageFetcher>(); });
    reporter.sweep = &sweep;
    // Empty until the sweep reports its end, so it tells "still under way" from any way of ending.
    std::optional<ostrel::SweepEnd> end;
    QObject::connect(&sweep, &ostrel::Sweep::ended, [&end](const ostrel::SweepEnd& e) { end = e; });
    ASSERT_TRUE(sweep.prepare(error)) << error.toStdString();
    sweep.start();

    // The wait runs the event loop, which the sweep, its fetcher and this callback need to make
    // progress.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reporter.read.size() == 1; }, 30000));
    EXPECT_TRUE(reporter.last.paused);
    // Longer than the wait between requests: running, the sweep would have asked for the next station.
    QTest::qWait(1500);
    // Only the first station's request has arrived, and the sweep has not taken the pause for its
    // end.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(end);

    sweep.proceed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reporter.read.size() == 2; }, 30000));
    // Continued at once after the second station, the third still waits its second.
    sweep.pause();
    sweep.proceed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return end.has_value(); }, 30000));
    EXPECT_EQ(end->how, ostrel::SweepEnd::How::Finished);
    EXPECT_EQ(reporter.read, stations);
    EXPECT_EQ(reporter.failed, QStringList());
    const auto& requests = server.requests();
    // Stops the test here if a request is missing, since the lines below index up to the third.
    ASSERT_EQ(requests.size(), 3);
    // The pause alone held the second request back by the 1500ms waited above; 50ms are allowed
    // for timing jitter.
    EXPECT_GE(requests[1].received_at - requests[0].received_at, 1450ms);
    // Pausing and continuing must not reset or skip the wait: 1000ms less the same 50ms allowance.
    EXPECT_GE(requests[2].received_at - requests[1].received_at, 950ms);
}

TEST(SweepCore, StopEndsTheRunAtOnceAndTheSweepStaysResumable)
{
    HttpsServer server;
    Response slow = Response::page(station_page({{"G9", "北京", "上海", "09:00", "09:05"}}));
    // Sent 64 bytes at a time, 100ms apart, the answer is still on its way when the sweep is
    // stopped.
    slow.drip_bytes = 64;
    slow.drip_interval = 100ms;
    server.set_response(search_target("北京"), slow);
    QTemporaryDir dir;
    QString notice, error;
    const std::unique_ptr<ostrel::Archive> archive = ostrel::Archive::open(dir.filePath("archive.sqlite"), notice);
    ASSERT_TRUE(archive) << notice.toStdString();
    const std::optional<ostrel::SweepInfo> info = archive->open_sweep(QStringLiteral("停止"), error);
    ASSERT_TRUE(info && archive->add_sweep_stations(info->id, {"北京", "天津"}, error)) << error.toStdString();

    // Never pauses, so only the call to stop can interrupt this run.
    PausingReporter reporter(0);
    ostrel::Sweep sweep({server.base_url(), 0ms, false, 10}, *archive, *info, reporter,
                        [](QString&) { return std::make_unique<ostrel::NetworkPageFetcher>(); });
    std::optional<ostrel::SweepEnd> end;
    QObject::connect(&sweep, &ostrel::Sweep::ended, [&end](const ostrel::SweepEnd& e) { end = e; });
    ASSERT_TRUE(sweep.prepare(error));
    sweep.start();
    // Waits for the request to arrive, not for its answer, so that the stop falls in the middle of
    // a station.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 30000));
    sweep.stop();
    // Checked without running the event loop again: the end must be reported before stop returns.
    ASSERT_TRUE(end);
    EXPECT_EQ(end->how, ostrel::SweepEnd::How::Stopped);
    // The station cut off counts as left, not as done or failed: 0 of 2 done, 2 left.
    EXPECT_EQ(std::tuple(end->done, end->total, end->left), std::tuple(0, 2, 2));
    QTest::qWait(300); // the abandoned request's answer, had it been taken, would be stored by now
    EXPECT_EQ(server.requests().size(), 1);
    // Asks the archive itself, as a later run resuming this sweep would find it: both stations
    // pending and no finishing time.
    const std::optional<ostrel::SweepInfo> after = archive->sweep_named(QStringLiteral("停止"), error);
    ASSERT_TRUE(after);
    EXPECT_EQ(std::tuple(after->done, after->pending), std::tuple(0, 2));
    EXPECT_FALSE(after->finished_at.isValid());
}

TEST(SweepCore, FiguresAreWordedWithHoursOnlyFromAnHourOnAndDashesUntilThereIsAPace)
{
    // The cases sit on either side of the hour: 3599 is 59:59, 3600 turns to 1:00:00 with the hour
    // unpadded, and 36061 is 10 hours and 61 seconds, so 10:01:01.
    const std::pair<qint64, const char*> clocks[] = {
        {0, "00:00"}, {59, "00:59"}, {3599, "59:59"}, {3600, "1:00:00"}, {36061, "10:01:01"}};
    for (const auto& [seconds, shown] : clocks)
        EXPECT_EQ(ostrel::sweep_clock(seconds), QString::fromUtf8(shown)) << seconds;

    // Only the failures are filled in, so the pace and the time left are still unknown and shown
    // as dashes.
    ostrel::SweepFigures figures;
    figures.failed = 2;
    EXPECT_EQ(ostrel::sweep_pace(figures), QStringLiteral("失败2  每分钟--次  剩余约--:--"));
    figures.requests_per_minute = 30;
    // 3725 seconds are 3600 + 2 × 60 + 5, shown as 1:02:05.
    figures.seconds_left = 3725;
    EXPECT_EQ(ostrel::sweep_pace(figures), QStringLiteral("失败2  每分钟30次  剩余约1:02:05"));
}
