// SPDX-License-Identifier: MIT
// Sweeps from the window, against the local HTTPS site: the real window offscreen in this process, and in processes
// of its own that are killed, limited to a small file size or run beside ostrel-cli on one archive.

#include "archive/archive.h"
#include "support/box_recorder.h"
#include "support/cli_process.h"
#include "support/https_server.h"
#include "support/site_environment.h"
#include "support/station_page.h"
#include "support/window_fixture.h"
#include "window/diagram_window.h"
#include "window/network_changes_window.h"
#include "window/route_launcher.h"
#include "window/route_window.h"
#include "window/sweep_desk.h"
#include "window/sweep_form.h"
#include "window/sweep_progress_panel.h"
#include "window/sweep_runner.h"
#include "window/sweep_window.h"
#include "window/sweeps_list.h"

#include <QAction>
#include <QCheckBox>
#include <QCompleter>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using ostrel::testing::CliProcess;
using ostrel::testing::Finished;
using ostrel::testing::HttpsServer;
using ostrel::testing::RecordedRequest;
using ostrel::testing::Response;
using ostrel::testing::search_target;
using ostrel::testing::site_environment;
using ostrel::testing::station_page;
using ostrel::testing::WindowFixture;
using namespace std::chrono_literals;

namespace {

// Order matters to several tests: 南京 is the fourth, so a run caught there has three stations
// behind it, and `first(4)` and `sliced(3)` both include it. Five stations also give the counts
// checked below, such as 60% for three read.
const QStringList kStations = {"北京", "天津", "济南", "南京", "上海"};

// The site, the archive every program here shares, and the programs aimed at both.
class Site {
public:
    // The in-class initialiser of `environment_` has run before this body, so the two inserts add
    // to a finished environment. A Site must be declared before any SweepFixture in a test: it is
    // then destroyed after it, and the archive's folder and the server outlive the window that
    // uses them.
    Site()
    {
        // Each station answers with the same page, holding one train, G1 from 北京 to 上海. The tests
        // count on that single train: one row in the main window, one completion, one train in the
        // diagram, and 上海 as the one station to discover from 北京.
        for (const QString& name : kStations)
            server.set_response(search_target(name.toUtf8()),
                                Response::page(station_page({{"G1", "北京", "上海", "08:00", "08:02"}})));
        environment_.insert(QStringLiteral("OSTREL_ARCHIVE"), archive_path());
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The window in this process keeps its archive there too.
        qputenv("OSTREL_ARCHIVE", archive_path().toUtf8());
    }
    // The variable belongs to the whole test process, so it is cleared here; otherwise the next
    // test would start with a path into a folder already removed.
    ~Site() { qunsetenv("OSTREL_ARCHIVE"); }

    QString archive_path() const { return folder_.filePath(QStringLiteral("archive.sqlite")); }
    // A station whose answer takes seconds to come whole, so that a run can be caught in its request.
    void answer_slowly(const QString& station)
    {
        // The page goes out 64 bytes every 100 ms, so the server has recorded the request long
        // before the answer is whole. Tests wait for the station in `requested()` and then act
        // while the read is still open.
        Response slow = Response::page(station_page({{"G9", "北京", "上海", "09:00", "09:05"}}));
        slow.drip_bytes = 64;
        slow.drip_interval = 100ms;
        server.set_response(search_target(station.toUtf8()), slow);
    }
    std::unique_ptr<CliProcess> cli(const QStringList& arguments)
    {
        // The process is already running when this returns. Callers either `wait()` at once for
        // its exit code, or keep the pointer to have it run beside the window.
        return std::make_unique<CliProcess>(QStringLiteral(OSTREL_CLI_FOR_TESTS),
                                            QStringList{QStringLiteral("--archive"), archive_path()} + arguments,
                                            folder_.path(), environment_);
    }
    // The window in a process of its own, sweeping `stations` into the sweep `name`.
    std::unique_ptr<CliProcess> window_process(const QStringList& arguments, const std::function<void()>& in_child = {})
    {
        // `in_child` is handed on for settings that must hold for that process alone; the full
        // disk test limits the file size there without limiting the test itself.
        return std::make_unique<CliProcess>(QStringLiteral(OSTREL_SWEEP_WINDOW), arguments, folder_.path(),
                                            environment_, in_child);
    }
    QStringList requested() const
    {
        QStringList names;
        // Takes what lies between the first and second '=' of the target and undoes the percent
        // encoding, giving the station's name as asked. Repeats stay in, in order of arrival, so a
        // comparison with a list also proves that nothing was asked twice. A target without '='
        // gives an empty name.
        for (const RecordedRequest& request : server.requests())
            names.append(QString::fromUtf8(QByteArray::fromPercentEncoding(request.target.split('=').value(1))));
        return names;
    }
    // The sweep as the archive holds it now.
    std::optional<ostrel::SweepInfo> sweep(const QString& name)
    {
        QString notice, error;
        // Opened anew for each call, so the answer comes from what was stored in the file and not
        // from what a window or runner remembers. A notice on opening fails the test but lets it
        // go on; an archive that does not open gives nullopt.
        const std::unique_ptr<ostrel::Archive> archive = ostrel::Archive::open(archive_path(), notice);
        EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
        return archive ? archive->sweep_named(name, error) : std::nullopt;
    }

    HttpsServer server;

private:
    QTemporaryDir folder_;
    // Built from `server` and `folder_`, and members are initialised in the order of declaration,
    // so it must stay below both of them.
    QProcessEnvironment environment_ = site_environment(server, folder_.path());
};

// The main window aimed at the site, with its sweep window open.
struct SweepFixture {
    explicit SweepFixture(const QString& url) : fixture(url)
    {
        // Opened through the menu action, as a user would; triggering it again later brings back
        // the same window, so `window` stays good after a `close()`.
        fixture.root->findChild<QAction*>(QStringLiteral("compare_sweep"))->trigger();
        window = fixture.window->sweep_desk->window();
    }
    // Widgets are found by object name and type, so a name changed in the window must be changed
    // here too: `findChild` gives null where either does not match.
    template <typename T> T* find(const char* name) const { return window->findChild<T*>(QLatin1String(name)); }
    QString message() const { return find<QLabel>("sweep_message")->text(); }
    // Fills in the form and clicks, without waiting for the sweep. An empty `stations` leaves the
    // box empty, which the discovery test uses. Tests that need another pace must set it before
    // calling this.
    void start(const QString& name, const QStringList& stations)
    {
        find<QLineEdit>("sweep_name")->setText(name);
        find<QPlainTextEdit>("sweep_stations")->setPlainText(stations.join(u'\n'));
        QTest::mouseClick(find<QPushButton>("sweep_start"), Qt::LeftButton);
    }
    ostrel::SweepRunner& runner() const { return fixture.window->sweep_desk->runner(); }
    bool wait_for_end(int ms = 30000) const
    {
        // The wait keeps the event loop turning, which lets the runner in this process go on. A
        // runner that is not running at the call counts as ended, so call this only after a start
        // or a resume. False means that the time ran out.
        return QTest::qWaitFor([this] { return !runner().running(); }, ms);
    }
    // The row of the sweeps list named so.
    QStringList row(const QString& name) const
    {
        const auto* table = find<QTreeWidget>("sweeps_table");
        // The name must match the first column exactly. The tests read columns 2 to 7 as state,
        // stations, read, failed, unread and the process holding the sweep. A name not in the list
        // gives an empty row, which is how a deletion is checked.
        for (int index = 0; index < table->topLevelItemCount(); ++index) {
            const QTreeWidgetItem* item = table->topLevelItem(index);
            if (item->text(0) == name) {
                QStringList cells;
                for (int column = 0; column < item->columnCount(); ++column)
                    cells.append(item->text(column));
                return cells;
            }
        }
        return {};
    }

    WindowFixture fixture;
    ostrel::SweepWindow* window = nullptr;
};

} // namespace

TEST(SweepWindow, ASweepStartedPausedAndLeftRunningKeepsItsPaceAndAsksNothingWhilePaused)
{
    Site site;
    SweepFixture sweeps(site.server.base_url());
    const QString month = ostrel::SweepForm::month_name(QDate::currentDate());
    EXPECT_EQ(sweeps.find<QLineEdit>("sweep_name")->text(), month);
    // The line above compares the box with the form's own function; this one spells the format
    // out, so a change in that function is noticed. The month has no leading zero: March gives 3月,
    // not 03月.
    EXPECT_EQ(sweeps.find<QLineEdit>("sweep_name")->text(),
              QStringLiteral("%1年%2月").arg(QDate::currentDate().year()).arg(QDate::currentDate().month()));
    sweeps.start(month, kStations);
    // At the default pace the count stays at two for about a second, long enough for the polling
    // to see it, and three stations are left for the pause to hold back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.server.requests().size() == 2; }, 30000));

    // Closed, the sweep window leaves the sweep running and its progress in the main window's summary line.
    sweeps.window->close();
    auto* summary = sweeps.fixture.root->findChild<QLabel*>(QStringLiteral("summary_label"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return summary->text().startsWith(QStringLiteral("扫描“%1”：").arg(month)); }));
    EXPECT_TRUE(sweeps.runner().running());

    sweeps.fixture.root->findChild<QAction*>(QStringLiteral("compare_sweep"))->trigger();
    auto* pause = sweeps.find<QPushButton>("sweep_pause");
    QTest::mouseClick(pause, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pause->text() == QStringLiteral("继续"); }));
    // A request under way at the pause is taken in; after it, nothing for longer than the wait between two.
    QTest::qWait(300);
    const qsizetype at_pause = site.server.requests().size();
    // Longer than the one second between requests, so a sweep that ignored the pause would have
    // sent at least one more by now.
    QTest::qWait(1600);
    EXPECT_EQ(site.server.requests().size(), at_pause);
    EXPECT_TRUE(summary->text().contains(QStringLiteral("（已暂停）"))) << summary->text().toStdString();

    QTest::mouseClick(pause, Qt::LeftButton);
    ASSERT_TRUE(sweeps.wait_for_end());
    // The whole list once and in order: the pause neither dropped a station nor caused one to be
    // asked again.
    EXPECT_EQ(site.requested(), kStations);
    const QList<RecordedRequest>& requests = site.server.requests();
    // One second apart by default: measured where each request's head arrives, after a handshake of varying length.
    for (qsizetype i = 1; i < requests.size(); ++i)
        EXPECT_GE(requests[i].received_at - requests[i - 1].received_at, 950ms) << i;
    EXPECT_TRUE(sweeps.message().startsWith(QStringLiteral("扫描“%1”已完成：5站，已读5，失败0").arg(month)))
        << sweeps.message().toStdString();
    // Columns 3 to 6: five stations, five read, none failed, none unread.
    EXPECT_EQ(sweeps.row(month).mid(3, 4), (QStringList{"5", "5", "0", "0"}));
    EXPECT_EQ(sweeps.find<QLabel>("sweep_figures")->text().left(4), QStringLiteral("5/5站"));
}

TEST(SweepWindow, ASiteAskingToWaitIsWaitedOutAndItsStationReadThen)
{
    Site site;
    Response busy;
    busy.status = 429;
    busy.headers = {{"Retry-After", "3"}};
    // The answers are used up in turn: the first request for 天津 gets the 429, the second gets the
    // page.
    site.server.set_responses(search_target("天津"),
                              {busy, Response::page(station_page({{"G1", "北京", "天津", "08:00", "08:02"}}))});
    SweepFixture sweeps(site.server.base_url());
    QStringList told;
    // Connected before the start, so that no message can be missed and the list can be compared
    // whole.
    QObject::connect(&sweeps.runner(), &ostrel::SweepRunner::told, [&told](const QString& text) { told.append(text); });
    sweeps.start(QStringLiteral("等待"), {"北京", "天津"});
    ASSERT_TRUE(sweeps.wait_for_end());
    EXPECT_EQ(site.requested(), (QStringList{"北京", "天津", "天津"}));
    const QList<RecordedRequest>& requests = site.server.requests();
    // Request 1 is the 天津 that was turned away and request 2 its repeat: the three seconds of
    // Retry-After less 50 ms of slack, well above the usual one second between requests.
    EXPECT_GE(requests[2].received_at - requests[1].received_at, 2950ms);
    EXPECT_EQ(told, QStringList{QStringLiteral("网站答复429，3秒后再试天津")});
    // Both stations count as read, so the 429 was not kept as a failure.
    EXPECT_EQ(site.sweep(QStringLiteral("等待"))->done, 2);
}

TEST(SweepWindow, AWindowKilledMidSweepIsOfferedItsSweepAgainAndResumesWithoutAskingForStoredStations)
{
    Site site;
    site.answer_slowly(QStringLiteral("南京"));
    // Without a delay the first three stations are stored quickly, and the sweep then hangs on 南京,
    // the slow one.
    const auto first = site.window_process(QStringList{"--delay-ms", "0", "断电"} + kStations);
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requested().contains(QStringLiteral("南京")); }, 30000));
    // SIGKILL cannot be caught, so the process gets no chance to tidy up or to mark the sweep as
    // stopped; what the next window finds is what had been stored by then. The `wait()` makes sure
    // that the process is gone before that window opens the archive.
    first->signal(SIGKILL);
    first->wait();
    EXPECT_EQ(site.requested(), kStations.first(4));

    SweepFixture sweeps(site.server.base_url());
    // The offer came as the window opened; the recorder closed it, and the list shows how far the sweep got.
    ASSERT_EQ(sweeps.fixture.boxes.boxes().size(), 1);
    EXPECT_EQ(sweeps.fixture.boxes.boxes()[0].kind, ostrel::BoxKind::Offer);
    EXPECT_TRUE(
        sweeps.fixture.boxes.boxes()[0].text.contains(QStringLiteral("“断电”上次没有做完：已读3站，还有2站未读")));
    // Three of five read is the 60%. 南京 was asked for but not stored, so it counts as unread with
    // 上海, which makes two, and not as failed. The last cell is empty because no process holds the
    // sweep any more.
    EXPECT_EQ(sweeps.row(QStringLiteral("断电")).mid(2, 6),
              (QStringList{QStringLiteral("未完成（60%）"), "5", "3", "0", "2", ""}));
    // No row is selected first: the list already has the interrupted sweep as the one this button
    // acts on.
    QTest::mouseClick(sweeps.find<QPushButton>("sweeps_resume"), Qt::LeftButton);
    ASSERT_TRUE(sweeps.wait_for_end());
    // The three stored before the kill are never asked for again; the one cut off, never stored, is.
    EXPECT_EQ(site.requested(), kStations.first(4) + kStations.sliced(3));
    EXPECT_EQ(site.sweep(QStringLiteral("断电"))->done, 5);
}

TEST(SweepWindow, TheCommandLineAndTheWindowNeverRunOneSweepAtOnce)
{
    Site site;
    site.answer_slowly(QStringLiteral("天津"));
    {
        // ostrel-cli runs it: the window shows it running there, and neither resumes nor deletes it.
        const auto cli = site.cli({"--sweep", "共用", "--delay", "0", "北京", "天津"});
        // With 天津 dripping in, ostrel-cli is still in its sweep while the window opens and the
        // checks below run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.requested().contains(QStringLiteral("天津")); }, 30000));
        SweepFixture sweeps(site.server.base_url());
        const QStringList row = sweeps.row(QStringLiteral("共用"));
        ASSERT_FALSE(row.isEmpty());
        EXPECT_TRUE(row.last().startsWith(QStringLiteral("进程号"))) << row.last().toStdString();
        // Selected first, so that the two buttons are disabled because of this sweep's state and
        // not for want of a selection.
        sweeps.window->list->select(QStringLiteral("共用"));
        EXPECT_FALSE(sweeps.find<QPushButton>("sweeps_resume")->isEnabled());
        EXPECT_FALSE(sweeps.find<QPushButton>("sweeps_delete")->isEnabled());
        sweeps.find<QLineEdit>("sweep_name")->setText(QStringLiteral("共用"));
        EXPECT_TRUE(sweeps.find<QLabel>("sweep_name_note")->text().contains(QStringLiteral("正由另一个进程（进程号")));
        EXPECT_FALSE(sweeps.find<QPushButton>("sweep_start")->isEnabled());
        // Asked all the same, the run is refused by the lock itself.
        sweeps.window->resume(QStringLiteral("共用"));
        ASSERT_TRUE(sweeps.wait_for_end());
        EXPECT_TRUE(sweeps.message().contains(QStringLiteral("正由另一个进程（进程号")))
            << sweeps.message().toStdString();
        // The refused attempt left the other run unharmed: it still finishes and reports success.
        EXPECT_EQ(cli->wait().exit_code, 0);
    }
    EXPECT_EQ(site.requested(), (QStringList{"北京", "天津"}));

    // The window runs it: ostrel-cli is refused, and a read from the main window meanwhile is shown and stored.
    SweepFixture sweeps(site.server.base_url());
    site.answer_slowly(QStringLiteral("济南"));
    // The same name with a new station adds to the sweep that ostrel-cli finished, so 济南 becomes
    // its third station.
    sweeps.start(QStringLiteral("共用"), {"济南"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requested().contains(QStringLiteral("济南")); }, 30000));
    const Finished refused = site.cli({"--sweep", "共用", "--delay", "0"})->wait();
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("正由另一个进程"))) << refused.err.toStdString();
    sweeps.fixture.window->entry_station->setText(QStringLiteral("上海"));
    QTest::mouseClick(sweeps.fixture.window->btn_fetch, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sweeps.fixture.rows().size() == 1; }, 30000));
    ASSERT_TRUE(sweeps.wait_for_end());
    // 北京 and 天津 from ostrel-cli and 济南 from the window. The read of 上海 made in the main window is
    // stored but does not count towards the sweep.
    EXPECT_EQ(site.sweep(QStringLiteral("共用"))->done, 3);
    sweeps.fixture.window.reset(); // its archive finishes its stores
    QString notice, error;
    EXPECT_EQ(ostrel::Archive::open(site.archive_path(), notice)->reads(QStringLiteral("上海"), error).size(), 1u);
}

TEST(SweepWindow, AFullDiskStopsTheWindowsSweepResumablySayingSo)
{
    Site site;
    // A first, unlimited run creates the archive and the sweep, so that the limited process has a
    // real file size to start from and only the large read fails.
    ASSERT_EQ(site.cli({"--sweep", "满", "--delay", "0", "北京"})->wait().exit_code, 0);
    QByteArray rows;
    // 8000 rows, K0 to K7999, make a read far larger than the 64 KiB of room granted below.
    for (int i = 0; i < 8000; ++i)
        rows += ostrel::testing::station_row({"K" + QByteArray::number(i), "北京", "天津", "01:00", "01:05"});
    site.server.set_response(search_target("天津"), Response::page(ostrel::testing::station_page_around(rows)));
    // Taken after ostrel-cli has exited and before the limited process starts, and captured by
    // value. The limit holds for each file on its own, so the archive may grow by 65536 bytes.
    const qint64 size = QFileInfo(site.archive_path()).size();
    const auto limited = site.window_process({"--delay-ms", "0", "满", "天津", "济南"}, [size] {
        // Room for the log's index, not for the large read; the window is told by the failed write, not killed.
        const rlimit limit{rlim_t(size + 65536), rlim_t(size + 65536)};
        setrlimit(RLIMIT_FSIZE, &limit);
        // By default SIGXFSZ ends the process at the first write past the limit. Ignored, it lets
        // the write fail with an error, much as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
    });
    const Finished full = limited->wait();
    EXPECT_TRUE(full.out.contains(QStringLiteral("ended: 天津未存档："))) << full.out.toStdString();
    EXPECT_TRUE(full.out.contains(QStringLiteral("扫描停止，腾出空间"))) << full.out.toStdString();
    // 济南 was never asked for: the sweep stops at the first read it cannot store.
    EXPECT_EQ(site.requested(), (QStringList{"北京", "天津"}));
    // 天津, fetched but not stored, and 济南, not yet asked for.
    EXPECT_EQ(site.sweep(QStringLiteral("满"))->pending, 2);

    SweepFixture sweeps(site.server.base_url());
    // This window runs in the test process, which has no file size limit, so the same large page
    // can now be stored. 天津 is therefore asked for a second time.
    sweeps.window->resume(QStringLiteral("满"));
    ASSERT_TRUE(sweeps.wait_for_end());
    EXPECT_EQ(site.requested(), (QStringList{"北京", "天津", "天津", "济南"}));
    EXPECT_EQ(site.sweep(QStringLiteral("满"))->done, 3);
}

TEST(SweepWindow, DeletingASweepAsksFirstAndKeepsItsReads)
{
    Site site;
    ASSERT_EQ(site.cli({"--sweep", "旧", "--delay", "0", "北京", "天津"})->wait().exit_code, 0);
    SweepFixture sweeps(site.server.base_url());
    sweeps.window->list->select(QStringLiteral("旧"));
    auto* remove = sweeps.find<QPushButton>("sweeps_delete");
    // Set before the click, because the box is answered while the click is still being handled.
    sweeps.fixture.boxes.set_next_answer(false);
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_EQ(sweeps.fixture.boxes.boxes().size(), 1);
    EXPECT_EQ(sweeps.fixture.boxes.boxes()[0].kind, ostrel::BoxKind::Question);
    EXPECT_TRUE(sweeps.fixture.boxes.boxes()[0].text.contains(QStringLiteral("读到的2站仍留在存档中")));
    EXPECT_TRUE(site.sweep(QStringLiteral("旧")));

    sweeps.fixture.boxes.set_next_answer(true);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_TRUE(sweeps.row(QStringLiteral("旧")).isEmpty());
    EXPECT_FALSE(site.sweep(QStringLiteral("旧")));
    QString notice, error;
    const auto archive = ostrel::Archive::open(site.archive_path(), notice);
    // An empty station name takes in every station: the reads of 北京 and 天津 outlive the sweep that
    // made them.
    EXPECT_EQ(archive->reads({}, error).size(), 2u);
    EXPECT_TRUE(archive->sweeps(error).empty());
}

TEST(SweepWindow, ClosingTheProgramWhileASweepRunsAsksAndStopsItResumably)
{
    Site site;
    SweepFixture sweeps(site.server.base_url());
    sweeps.start(QStringLiteral("关闭"), kStations);
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.server.requests().size() == 2; }, 30000));
    // The first answer is no, so `close()` must return false and the sweep go on; the same close
    // is then tried with a yes.
    sweeps.fixture.boxes.set_next_answer(false);
    EXPECT_FALSE(sweeps.fixture.root->close());
    ASSERT_EQ(sweeps.fixture.boxes.boxes().size(), 1);
    // Copied, so that the checks do not depend on the recorder's list, which may grow with the
    // next close.
    const ostrel::Box asked = sweeps.fixture.boxes.boxes()[0];
    EXPECT_EQ(asked.kind, ostrel::BoxKind::Question);
    EXPECT_EQ(asked.title, QStringLiteral("退出程序"));
    EXPECT_TRUE(asked.text.contains(QStringLiteral("扫描“关闭”正在进行"))) << asked.text.toStdString();
    EXPECT_TRUE(asked.text.endsWith(QStringLiteral("确定要退出程序吗？")));
    EXPECT_TRUE(sweeps.runner().running());

    sweeps.fixture.boxes.set_next_answer(true);
    EXPECT_TRUE(sweeps.fixture.root->close());
    // The window's closing and the sweep's end are separate steps; the archive is only looked at
    // once the runner has stopped.
    ASSERT_TRUE(sweeps.wait_for_end());
    EXPECT_TRUE(sweeps.message().startsWith(QStringLiteral("已停止：扫描“关闭”"))) << sweeps.message().toStdString();
    const std::optional<ostrel::SweepInfo> left = site.sweep(QStringLiteral("关闭"));
    ASSERT_TRUE(left);
    EXPECT_GT(left->pending, 0);
    // A request cut off by the closing goes back to unread and not to failed. Had it been counted
    // as failed, the sum would be four. At least three stations had not been asked for, as only
    // two requests had arrived before the close.
    EXPECT_EQ(left->done + left->pending, 5);
}

TEST(SweepWindow, FailuresAreSaidInTheSweepWindowAndLeaveTheSweepResumable)
{
    Site site;
    {
        // The site out of reach: three stations in a row, then the sweep stops.
        SweepFixture sweeps(QStringLiteral("https://127.0.0.1:%1").arg(ostrel::testing::closed_port()));
        // The override is static and so holds for every form in this process until it is cleared
        // with nullopt; left set, it would take the default pace from later tests.
        ostrel::SweepForm::override_delay(0ms);
        sweeps.start(QStringLiteral("断网"), kStations);
        ASSERT_TRUE(sweeps.wait_for_end());
        ostrel::SweepForm::override_delay(std::nullopt);
        // Five stations less the three that failed in a row leave two, which stay unread and are
        // not counted as failed.
        EXPECT_TRUE(sweeps.message().startsWith(QStringLiteral("连续3站无法访问网站，扫描停止；其余2站未读")))
            << sweeps.message().toStdString();
        EXPECT_EQ(sweeps.find<QTreeWidget>("sweep_failed")->topLevelItemCount(), 3);
        EXPECT_TRUE(sweeps.find<QPushButton>("sweep_retry")->isEnabled());
        EXPECT_EQ(site.sweep(QStringLiteral("断网"))->failed, 3);
    }
    // A station file too large, unreadable or holding no names is refused with the reason, and adds nothing.
    SweepFixture sweeps(site.server.base_url());
    QTemporaryDir dir;
    // Returns the path, so that a file can be written inside the call that reads it. The QFile
    // closes as the lambda returns, and its bytes are on disk before the form opens it.
    const auto write = [&dir](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // One file for each refusal: one byte over the limit, no file at all, nothing but line ends,
    // and bytes that fit neither encoding, since 0x80 can begin a character neither in UTF-8 nor
    // in GBK. Each must give its own reason.
    const struct {
        QString path;
        QString said;
    } refused[] = {
        {write("large.txt", QByteArray(ostrel::SweepForm::kMostListBytes + 1, 'a')), QStringLiteral("太大")},
        {dir.filePath(QStringLiteral("missing.txt")), QStringLiteral("文件不存在")},
        {write("empty.txt", "\n\n"), QStringLiteral("没有站名")},
        {write("bad.txt", "\x80\x80\n"), QStringLiteral("既不是UTF-8也不是GBK")},
    };
    for (const auto& c : refused) {
        QString error;
        EXPECT_FALSE(sweeps.window->form->add_station_list(c.path, error)) << c.path.toStdString();
        EXPECT_TRUE(error.contains(c.said)) << error.toStdString();
    }
    // Checked after all four, so a file that was refused but still added a part of its names would
    // show here.
    EXPECT_TRUE(sweeps.window->form->stations().isEmpty());
    // GBK as -f reads it, and a line file's stations in order.
    QString error;
    // The four bytes are 北京 in GBK; they are not valid UTF-8, so the form has to fall back. The
    // Windows line end must not become part of the name.
    ASSERT_TRUE(sweeps.window->form->add_station_list(write("gbk.txt", QByteArray("\xb1\xb1\xbe\xa9\r\n")), error))
        << error.toStdString();
    // Only the text before the tab is a station. The names go after 北京 from the file before, so
    // adding a file does not clear the list.
    ASSERT_TRUE(sweeps.window->form->add_line_file(write("line.txt", "天津\t0\n济南\t357\n"), error))
        << error.toStdString();
    EXPECT_EQ(sweeps.window->form->stations(), (QStringList{"北京", "天津", "济南"}));
}

TEST(SweepWindow, FromASweepInTheListItsTrainsRouteTheNetworksChangesAndALinesDiagramOpen)
{
    Site site;
    // Each run is waited for before the next begins, so the sweeps are finished and begun in this
    // order, which decides what 一月 is compared with.
    for (const char* name : {"十二月", "一月", "二月"})
        ASSERT_EQ(site.cli({"--sweep", name, "--delay", "0", "北京", "天津"})->wait().exit_code, 0);
    SweepFixture sweeps(site.server.base_url());
    sweeps.window->list->select(QStringLiteral("一月"));
    auto* train_no = sweeps.find<QLineEdit>("sweeps_train_no");
    // Typed key by key, so that the completions can be looked at after the first letter.
    QTest::keyClick(train_no, Qt::Key_G);
    EXPECT_EQ(train_no->completer()->model()->rowCount(), 1); // G1, the sweep's one train
    QTest::keyClick(train_no, Qt::Key_1);
    QTest::mouseClick(sweeps.find<QPushButton>("sweeps_route"), Qt::LeftButton);
    auto* route = sweeps.window->findChild<ostrel::RouteWindow*>();
    ASSERT_NE(route, nullptr);
    EXPECT_TRUE(route->heading->text().contains(QStringLiteral("扫描“一月”"))) << route->heading->text().toStdString();

    // Against the finished sweep begun before the one chosen, not the latest two.
    QTest::mouseClick(sweeps.find<QPushButton>("sweeps_network"), Qt::LeftButton);
    auto* changes = sweeps.window->findChild<ostrel::NetworkChangesWindow*>();
    ASSERT_NE(changes, nullptr);
    // The report is worked out after the click returns, so it may only be read once the window is
    // no longer busy.
    ASSERT_TRUE(QTest::qWaitFor([changes] { return !changes->busy(); }, 30000));
    ASSERT_NE(changes->report(), nullptr);
    EXPECT_EQ(changes->report()->earlier.name, QStringLiteral("十二月"));
    EXPECT_EQ(changes->report()->later.name, QStringLiteral("一月"));

    // A line's diagram from the chosen sweep's reads.
    QTest::mouseClick(sweeps.find<QPushButton>("sweeps_diagram"), Qt::LeftButton);
    auto* diagram = sweeps.window->findChild<ostrel::DiagramWindow*>();
    ASSERT_NE(diagram, nullptr);
    EXPECT_TRUE(diagram->windowTitle().contains(QStringLiteral("一月")));
    diagram->draw(ostrel::DiagramChoice{{"北京", "天津"}, {}, {}, {}});
    ASSERT_TRUE(QTest::qWaitFor([diagram] { return !diagram->busy(); }, 30000));
    ASSERT_TRUE(diagram->shown_diagram()) << diagram->status->text().toStdString();
    // G1 stands on the pages of both stations, yet it must be drawn as one train and not as two.
    ASSERT_EQ(diagram->shown_diagram()->trains.size(), 1u);
    EXPECT_EQ(diagram->shown_diagram()->trains.front().numbers, "G1");

    // A route the archive knows too little of offers the sweep window from the main window's launcher.
    sweeps.window->close();
    // Z9 is on none of the pages served here, so the archive knows nothing of its route.
    ostrel::RouteWindow* thin = sweeps.fixture.window->route_launcher->open_route(QStringLiteral("Z9"));
    // `isHidden()` asks whether the button itself was hidden, whereas `isVisible()` would also
    // depend on its parents being shown.
    ASSERT_FALSE(thin->sweep_button->isHidden());
    QTest::mouseClick(thin->sweep_button, Qt::LeftButton);
    EXPECT_TRUE(sweeps.window->isVisible());
}

TEST(SweepWindow, DiscoveryStartsFromTheMainWindowsStationUpToTheLimitShown)
{
    const struct {
        // With room for more, the page of 北京 leads to 上海, where G1 ends, and the page of 上海 names
        // nothing new. With a limit of one the sweep ends after 北京, though 上海 was found.
        int limit;
        QStringList requested;
    } cases[] = {{5000, {"北京", "上海"}}, {1, {"北京"}}};
    for (const auto& c : cases) {
        // A new site for each case: an empty archive and no requests left over from the case
        // before.
        Site site;
        SweepFixture sweeps(site.server.base_url());
        sweeps.fixture.window->entry_station->setText(QStringLiteral("北京"));
        // The fixture had already opened the window, before the station was typed in; triggered
        // again, the action makes the window take over 北京.
        sweeps.fixture.root->findChild<QAction*>(QStringLiteral("compare_sweep"))->trigger();
        auto* discover = sweeps.find<QCheckBox>("sweep_discover");
        EXPECT_EQ(discover->text(), QStringLiteral("从北京起发现始发站、终到站"));
        auto* limit = sweeps.find<QSpinBox>("sweep_max_stations");
        EXPECT_EQ(limit->value(), 5000);
        discover->setChecked(true);
        limit->setValue(c.limit);
        ostrel::SweepForm::override_delay(0ms);
        sweeps.start(QStringLiteral("发现"), {});
        // Held until the override is cleared: a failed ASSERT returns from the test at once, and
        // the static override would stay set for the tests after it.
        const bool ended = sweeps.wait_for_end();
        ostrel::SweepForm::override_delay(std::nullopt);
        ASSERT_TRUE(ended);
        EXPECT_EQ(site.requested(), c.requested) << c.limit;
    }
}

TEST(SweepWindow, AnArchiveThatCannotBeUsedIsSaidAndLeftAsItWas)
{
    Site site;
    QFile other(site.archive_path());
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // Plain letters, which are no SQLite header, at the very path the window will use. The file is
    // closed before the window opens, so that all 4096 bytes are there to be found.
    other.write(QByteArray(4096, 'x'));
    other.close();
    SweepFixture sweeps(site.server.base_url());
    sweeps.start(QStringLiteral("别处"), {"北京"});
    // Waits for the message and not for the runner's end, since the reason shown is what matters
    // here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sweeps.message().contains(QStringLiteral("不是Ostrel的存档")); }, 30000))
        << sweeps.message().toStdString();
    EXPECT_FALSE(sweeps.runner().running());
    EXPECT_TRUE(site.server.requests().isEmpty());
    EXPECT_TRUE(sweeps.find<QPushButton>("sweep_start")->isEnabled());
    // Still the same size, so the file was neither replaced by a new archive nor written to at its
    // end.
    EXPECT_EQ(QFileInfo(site.archive_path()).size(), 4096);
}
