// SPDX-License-Identifier: MIT
// 车次经停…: a train of the list opens its route from the archive, the list's station marked.

#include "archive/archive.h"
#include "network_archive.h"
#include "network_generator.h"
#include "routes/route_text.h"
#include "support/files.h"
#include "support/https_server.h"
#include "support/query_fixture.h"
#include "support/station_page.h"
#include "window/route_launcher.h"
#include "window/route_window.h"

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>

using ostrel::Archive;
using ostrel::RouteWindow;
using ostrel::bench::Network;
using ostrel::bench::NetworkTrain;
using ostrel::bench::PageTrain;
using ostrel::testing::ArchiveFolder;
using ostrel::testing::HttpsServer;
using ostrel::testing::QueryFixture;
using ostrel::testing::Response;
using ostrel::testing::search_target;

namespace {

// Serves station pages from a local HTTPS site, reads them through the real query window, and
// opens a train's route by double click or menu command. Two sources feed the route: some tests
// store a generated sweep in the archive first, and the others rely on what the window's own
// queries left there. The route window is then found as a child of the fixture's root, and its
// rows, marked station, heading and note are compared with the train. Each test sets up the
// archive folder before the fixture, and the pages before the query that asks for them.
QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The tests lean on the order of the trains: the first has a second number, which one test
// asserts, and the last opens with no note.
Network small_network()
{
    return ostrel::bench::generate_network(
        {.seed = 11, .stations = 30, .trains = 120, .min_stops = 4, .max_stops = 8, .renumbered = 2, .long_runs = 0});
}

// The archive is let go on return, before a window opens it. A failed assertion leaves only this
// function, not the calling test.
void store_sweep(const QString& path, const Network& network)
{
    QString notice;
    QString error;
    const auto archive = Archive::open(path, notice);
    ASSERT_TRUE(archive) << notice.toStdString();
    ASSERT_TRUE(ostrel::bench::store_network_sweep(*archive, network, QStringLiteral("全网"), false, error))
        << error.toStdString();
}

void serve(HttpsServer& server, const std::string& station, const std::vector<PageTrain>& rows)
{
    server.set_response(search_target(station.c_str()), Response::page(ostrel::bench::station_page(station, rows)));
}

// A station's page holding one train.
void serve_one(HttpsServer& server, const char* station, const ostrel::testing::PageRow& row)
{
    server.set_response(search_target(station), Response::page(ostrel::testing::station_page({row})));
}

// The list's shown row of the train numbered so.
QModelIndex row_of(const QueryFixture& f, const std::string& number)
{
    // These are the rows as shown, so their position serves as the row in the view's model. An
    // absent number gives an invalid index, which callers check before clicking.
    const QList<QStringList> rows = f.rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].value(0) == q(number))
            return f.window->tree->model()->index(i, 0);
    }
    return {};
}

// As the system sends a double click: a click, then the second press as a double click.
void double_click(const QueryFixture& f, const QModelIndex& index)
{
    // The row must be scrolled into view, or this point falls outside the viewport. The clicks go
    // to the viewport because that is the widget through which an item view gets its mouse events.
    const QPoint at = f.window->tree->visualRect(index).center();
    QTest::mouseClick(f.window->tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(f.window->tree->viewport(), Qt::LeftButton, {}, at);
}

// The route window the list's menu command opens for the train numbered so.
RouteWindow* route_from_menu(const QueryFixture& f, const std::string& number)
{
    // The command acts on the current row, so that is set first. The search returns the first
    // route window under the root, so a test that opens several deletes each before asking for the
    // next.
    f.window->tree->setCurrentIndex(row_of(f, number));
    f.window->tree->findChild<QAction*>(QStringLiteral("action_route"))->trigger();
    return f.root->findChild<RouteWindow*>();
}

// Reads the station column, top to bottom, so comparing with stations_of() checks the order as
// well as the names.
QStringList stations_listed(const RouteWindow& window)
{
    QStringList stations;
    for (int i = 0; i < window.list->topLevelItemCount(); ++i)
        stations.append(window.list->topLevelItem(i)->text(1));
    return stations;
}

QStringList stations_of(const NetworkTrain& train)
{
    QStringList stations;
    for (const auto& stop : train.stops)
        stations.append(q(stop.station));
    return stations;
}

} // namespace

TEST(RouteWindow, DoubleClickOpensTheRouteFromTheSweepWithTheListsStationMarked)
{
    ArchiveFolder files;
    const Network network = small_network();
    store_sweep(files.archive(), network);
    const NetworkTrain& train = network.trains.back();
    const std::string station = train.stops[2].station;
    HttpsServer server;
    // Only this station's page is served, so the route's other stops can come only from the stored
    // sweep.
    serve(server, station, ostrel::bench::station_rows(network).at(station));
    QueryFixture f(server.base_url());
    ASSERT_TRUE(f.query(q(station)));

    const QModelIndex index = row_of(f, train.number);
    ASSERT_TRUE(index.isValid());
    f.window->tree->scrollTo(index);
    double_click(f, index);
    auto* window = f.root->findChild<RouteWindow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(stations_listed(*window), stations_of(train));
    // Rows count from 0, so the third stop, stops[2], is row 2.
    EXPECT_EQ(window->marked_row(), 2);
    EXPECT_TRUE(window->list->topLevelItem(2)->font(1).bold());
    EXPECT_EQ(window->list->currentItem(), window->list->topLevelItem(2));
    EXPECT_TRUE(window->heading->text().contains(QStringLiteral("扫描“全网”")))
        << window->heading->text().toStdString();
    EXPECT_TRUE(window->note->isHidden());
    // The starting station has no arrival and no dwell, and its day is 0.
    const QTreeWidgetItem* start = window->list->topLevelItem(0);
    EXPECT_EQ(start->text(2), QStringLiteral("----"));
    EXPECT_EQ(start->text(4), QStringLiteral("----"));
    EXPECT_EQ(start->text(5), QStringLiteral("0"));

    // A failed read of another station leaves these rows in view: their station stays the one marked.
    window->close();
    const std::string other = train.stops[1].station;
    Response failure;
    failure.status = 500;
    server.set_response(search_target(other.c_str()), failure);
    // The query counts as done even though the site answers 500; the failure shows as the one
    // message box checked next.
    ASSERT_TRUE(f.query(q(other)));
    ASSERT_EQ(f.boxes.boxes().size(), 1);
    f.boxes.clear();
    const QModelIndex again = row_of(f, train.number);
    ASSERT_TRUE(again.isValid());
    double_click(f, again);
    window = f.root->findChild<RouteWindow*>();
    ASSERT_NE(window, nullptr);
    // The first window was closed above, so being visible shows that the second double click
    // brought one up.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->marked_row(), 2);
}

TEST(RouteWindow, DoubleClickOnANumberWithASlashOpensTheWholeRun)
{
    ArchiveFolder files;
    HttpsServer server;
    // The start knows the train as G1234 and the end as G1235; only the middle page, with both
    // numbers, ties the two halves together.
    serve_one(server, "哈尔滨西", {"G1234", "哈尔滨西", "济南西", "----", "08:00"});
    serve_one(server, "沈阳北", {"G1234/G1235", "哈尔滨西", "济南西", "09:00", "09:05"});
    serve_one(server, "济南西", {"G1235", "哈尔滨西", "济南西", "11:00", "----"});
    QueryFixture f(server.base_url());
    // 沈阳北 is read last because its list must be the one in view for the double click.
    for (const char* station : {"哈尔滨西", "济南西", "沈阳北"})
        ASSERT_TRUE(f.query(QString::fromUtf8(station)));

    const QModelIndex index = row_of(f, "G1234/G1235");
    ASSERT_TRUE(index.isValid());
    double_click(f, index);
    auto* window = f.root->findChild<RouteWindow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(stations_listed(*window), (QStringList{"哈尔滨西", "沈阳北", "济南西"}));
    EXPECT_EQ(window->marked_row(), 1);
    EXPECT_EQ(window->note->text(), QStringLiteral("G1234在沈阳北改为G1235。"));
}

TEST(RouteWindow, TheMenuCommandShowsATrainUnderTwoNumbersByItsSecond)
{
    ArchiveFolder files;
    const Network network = small_network();
    store_sweep(files.archive(), network);
    const NetworkTrain& train = network.trains.front();
    ASSERT_FALSE(train.second_number.empty());
    // The last stop lies after the change, so its page lists the train by the second number, the
    // one looked up below.
    const std::string station = train.stops.back().station;
    HttpsServer server;
    serve(server, station, ostrel::bench::station_rows(network).at(station));
    QueryFixture f(server.base_url());
    ASSERT_TRUE(f.query(q(station)));

    f.window->tree->setCurrentIndex(row_of(f, train.second_number));
    QAction* action = f.window->tree->findChild<QAction*>(QStringLiteral("action_route"));
    ASSERT_NE(action, nullptr);
    // Being a child object is not enough: the command must also be among the tree's own actions.
    EXPECT_TRUE(f.window->tree->actions().contains(action));
    action->trigger();
    auto* window = f.root->findChild<RouteWindow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(stations_listed(*window), stations_of(train));
    EXPECT_EQ(window->marked_row(), static_cast<int>(train.stops.size()) - 1);
    EXPECT_EQ(window->note->text(),
              QStringLiteral("%1在%2改为%3。")
                  .arg(q(train.number), q(train.stops[train.change_stop].station), q(train.second_number)));
}

TEST(RouteWindow, WithoutASweepEveryStationsLatestReadAndOneStationAloneIsSaidSo)
{
    ArchiveFolder files;
    HttpsServer server;
    // Each page gives one stop, and neither is an end of the run. The times, 09:02 and then 10:30,
    // put 石家庄 first.
    serve_one(server, "石家庄", {"G71", "北京西", "武汉", "09:00", "09:02"});
    serve_one(server, "郑州东", {"G71", "北京西", "武汉", "10:30", "10:34"});
    QueryFixture f(server.base_url());
    ASSERT_TRUE(f.query(QStringLiteral("郑州东")));
    auto* alone = route_from_menu(f, "G71");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(stations_listed(*alone), QStringList{QStringLiteral("郑州东")});
    EXPECT_TRUE(alone->note->text().startsWith(QStringLiteral("除本站（郑州东）外，还不知道G71经停哪些车站")))
        << alone->note->text().toStdString();
    EXPECT_TRUE(alone->heading->text().contains(QStringLiteral("存档中各站最近的读取")));
    // Without this the next search could return the old window with its single station.
    delete alone;

    ASSERT_TRUE(f.query(QStringLiteral("石家庄")));
    auto* both = route_from_menu(f, "G71");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(stations_listed(*both), (QStringList{QStringLiteral("石家庄"), QStringLiteral("郑州东")}));
    // The list now shows 石家庄, the earlier stop, so the mark is on row 0 although 郑州东 was read
    // first.
    EXPECT_EQ(both->marked_row(), 0);
    EXPECT_TRUE(both->note->isHidden());
}

// A run of over 50 hours on a line no other train serves: the window lists only the stations its times settle, on
// their days, and names the train and the others; opened at a station it cannot place, it says so, marking nothing.
TEST(RouteWindow, ALongRunsUnsureStationsAreNamedNeverListedInAGuessedOrder)
{
    ArchiveFolder files;
    const Network network = ostrel::bench::generate_network(
        {.seed = 12, .stations = 40, .trains = 100, .max_stops = 8, .long_runs = 0, .lines = 0, .lonely_lines = 1});
    store_sweep(files.archive(), network);
    const NetworkTrain& train =
        *std::find_if(network.trains.begin(), network.trains.end(), [](const NetworkTrain& t) { return t.lonely; });
    const auto rows = ostrel::bench::station_rows(network);
    HttpsServer server;
    // Every stop is served, so the route can be opened from each of them in turn.
    for (const auto& stop : train.stops)
        serve(server, stop.station, rows.at(stop.station));
    QueryFixture f(server.base_url());
    // Records that some station could not be placed; without the check at the end, the branch for
    // that case could go unvisited unnoticed.
    bool seen_unsure_here = false;
    for (const auto& stop : train.stops) {
        SCOPED_TRACE(stop.station);
        ASSERT_TRUE(f.query(q(stop.station)));
        auto* window = route_from_menu(f, train.number);
        ASSERT_NE(window, nullptr);
        const QStringList listed = stations_listed(*window);
        EXPECT_LT(listed.size(), static_cast<int>(train.stops.size()));
        for (int i = 0; i < listed.size(); ++i) {
            const auto at = std::find_if(train.stops.begin(), train.stops.end(),
                                         [&](const auto& s) { return q(s.station) == listed[i]; });
            ASSERT_NE(at, train.stops.end());
            // The first stop has no arrival, so its departure gives the day. An arrival at 3000
            // minutes is on day 3000 / 1440 = 2.
            const int minutes = at->arrival >= 0 ? at->arrival : at->departure;
            EXPECT_EQ(window->list->topLevelItem(i)->text(5), q(ostrel::day_text(minutes / (24 * 60))));
        }
        const QString note = window->note->text();
        EXPECT_TRUE(note.contains(q(train.number) + QStringLiteral("："))) << note.toStdString();
        for (const auto& s : train.stops)
            EXPECT_TRUE(listed.contains(q(s.station)) || note.contains(q(s.station))) << s.station;
        // When the list's own station is the unsure one there is no row to mark, hence -1, and the
        // note must open with that station.
        if (!listed.contains(q(stop.station))) {
            seen_unsure_here = true;
            EXPECT_EQ(window->marked_row(), -1);
            EXPECT_TRUE(note.startsWith(
                QStringLiteral("本站（%1）在%2运行中的位置无法确定").arg(q(stop.station), q(train.number))))
                << note.toStdString();
        }
        // The next pass finds its window by searching the root, so this one must be gone first.
        delete window;
    }
    EXPECT_TRUE(seen_unsure_here);
}
