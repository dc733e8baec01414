// SPDX-License-Identifier: MIT
// 全网变化… in the window: the latest two finished sweeps compared off the window's thread, filtered and tinted by
// kind, a train's routes side by side, two other sweeps picked, and 导出.

#include "network/network_table.h"
#include "network_archive.h"
#include "network_revision.h"
#include "support/files.h"
#include "support/window_fixture.h"
#include "window/network_changes_window.h"
#include "window/readable_colors.h"
#include "window/train_routes_window.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace ostrel;

namespace {

// Drives the window for network changes through its own controls, against an archive holding three
// generated sweeps. The constructor stores the sweeps before open() triggers the menu action,
// since opening the window starts a comparison of the latest two at once. Comparisons finish in
// the background, so the tests wait until the window is no longer busy before they read its title,
// labels or table. From there they pick other sweeps, filter by kind, open a train's routes and
// export; the last test does without stored sweeps to see the empty state.
struct NetworkWindow {
    NetworkWindow()
    {
        QString error;
        QString notice;
        std::unique_ptr<Archive> archive = Archive::open(files.archive(), notice);
        EXPECT_TRUE(archive) << notice.toStdString();
        const bench::Network first = bench::generate_network({.seed = 3, .stations = 60, .trains = 400});
        // Kept as a member because its list of changes tells the tests how many rows 春 against 夏
        // must give.
        revised = bench::revise_network(first, {});
        // 夏 and 秋 share one network, so the comparison that starts on opening finds no change,
        // while 春 against 夏 finds every revision. The order matters: the last two stored are the
        // ones compared by default.
        const std::vector<std::pair<QString, const bench::Network*>> sweeps = {
            {QStringLiteral("春"), &first},
            {QStringLiteral("夏"), &revised.network},
            {QStringLiteral("秋"), &revised.network}};
        for (const auto& [name, network] : sweeps)
            EXPECT_TRUE(bench::store_network_sweep(*archive, *network, name, false, error)) << error.toStdString();
    }

    NetworkChangesWindow* open()
    {
        QMenu* menu = fixture.window->btn_compare->menu();
        menu->findChild<QAction*>(QStringLiteral("compare_network"))->trigger();
        // The window is looked up right after the trigger, so the action has to create it before
        // returning. A null result is passed on, and a test should check it before use.
        auto* window = fixture.root->findChild<NetworkChangesWindow*>();
        EXPECT_NE(window, nullptr);
        return window;
    }

    static QString text(NetworkChangesWindow* window, const char* name)
    {
        return window->findChild<QLabel*>(QLatin1String(name))->text();
    }

    // Members are built in this order and destroyed in reverse, so the folder exists before the
    // fixture and outlives its windows. The constructor's body runs after all three, which means
    // the main window is already there when the sweeps are stored.
    ostrel::testing::ArchiveFolder files;
    bench::RevisedNetwork revised;
    ostrel::testing::WindowFixture fixture;
};

TEST(NetworkChangesWindow, ComparesTheLatestTwoSweepsOffTheWindowsThreadAndFiltersByKind)
{
    NetworkWindow w;
    NetworkChangesWindow* window = w.open();
    ASSERT_NE(window, nullptr);
    // Under way: the window shows it and keeps answering.
    EXPECT_TRUE(window->busy());
    EXPECT_TRUE(window->findChild<QProgressBar*>(QStringLiteral("network_progress"))->isVisible());
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("network_compare"))->isEnabled());
    // The macro keeps processing events while it waits, which lets the finished comparison reach
    // the window; a blocking wait would hold it up. The 30 seconds are a ceiling, not a delay.
    QTRY_VERIFY_WITH_TIMEOUT(!window->busy(), 30000);
    EXPECT_FALSE(window->findChild<QProgressBar*>(QStringLiteral("network_progress"))->isVisible());

    // 夏 and 秋 hold the same network.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("全网变化：夏 → 秋"));
    EXPECT_EQ(NetworkWindow::text(window, "network_counts"),
              QStringLiteral("比较两轮都读取的60站：新增0，停开0，改号0，改始发终到0，改停站0，改点0，不变400"));
    auto* table = window->findChild<QTableView*>(QStringLiteral("network_table"));
    // The 400 unchanged trains appear in the counts line only and get no row.
    EXPECT_EQ(table->model()->rowCount(), 0);

    // The two picked from the list of sweeps.
    auto* earlier = window->findChild<QComboBox*>(QStringLiteral("network_earlier"));
    auto* later = window->findChild<QComboBox*>(QStringLiteral("network_later"));
    ASSERT_EQ(earlier->count(), 3);
    // findData looks up the sweep's name in the item's data, not in its visible text. It gives −1
    // for an unknown name, which would leave the box with no selection.
    earlier->setCurrentIndex(earlier->findData(QStringLiteral("春")));
    later->setCurrentIndex(later->findData(QStringLiteral("夏")));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("network_compare")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window->busy(), 30000);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("全网变化：春 → 夏"));
    ASSERT_EQ(table->model()->rowCount(), static_cast<int>(w.revised.changes.size()));
    EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("类别"));

    // Each line tinted by its first kind, as the changes window tints it.
    const QModelIndex first = table->model()->index(0, 1);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), QStringLiteral("新增"));
    EXPECT_EQ(first.data(Qt::BackgroundRole).value<QColor>(),
              network_change_tint(window->palette(), NetworkChange::Added));

    // 改号 shows the renumbered trains, those also retimed and those renumbered at some stations among them.
    window->findChild<QComboBox*>(QStringLiteral("network_filter"))->setCurrentText(QStringLiteral("改号"));
    EXPECT_EQ(table->model()->rowCount(), 7);
    // The categories are joined into one text, such as 改号、改点, so a renumbered train is recognised
    // by how the text starts, not by equality.
    for (int row = 0; row < table->model()->rowCount(); ++row)
        EXPECT_TRUE(table->model()->index(row, 0).data().toString().startsWith(QStringLiteral("改号")));
    window->show_change(std::nullopt);
    EXPECT_EQ(table->model()->rowCount(), static_cast<int>(w.revised.changes.size()));
}

TEST(NetworkChangesWindow, DoubleClickOpensTheTrainsRoutesSideBySideWithTheChangedStationsMarked)
{
    NetworkWindow w;
    NetworkChangesWindow* window = w.open();
    // The comparison started by opening must end first, so that the next wait on busy() speaks of
    // 春 against 夏 alone.
    QTRY_VERIFY_WITH_TIMEOUT(!window->busy(), 30000);
    window->findChild<QComboBox*>(QStringLiteral("network_earlier"))->setCurrentIndex(0);
    window->compare(QStringLiteral("春"), QStringLiteral("夏"));
    QTRY_VERIFY_WITH_TIMEOUT(!window->busy(), 30000);

    window->findChild<QComboBox*>(QStringLiteral("network_filter"))->setCurrentText(QStringLiteral("改停站"));
    auto* table = window->findChild<QTableView*>(QStringLiteral("network_table"));
    ASSERT_EQ(table->model()->rowCount(), 3);
    // Read before the routes open: the generated network decides which stations changed, so the
    // expected names are taken from this row, the same one that is double-clicked below.
    const QString details = table->model()->index(0, kNetworkDetailsColumn).data().toString();
    // The cell's rectangle is needed for the mouse events, and it is dependable only once the
    // window is on screen and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect cell = table->visualRect(table->model()->index(0, 1));
    ASSERT_TRUE(cell.isValid());
    // A double click follows a click: the view opens only the row the click pressed.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    auto* routes = window->findChild<TrainRoutesWindow*>();
    ASSERT_NE(routes, nullptr);
    EXPECT_TRUE(routes->isVisible());

    // "增停：甲；取消：乙": 甲 only on the right, marked; 乙 only on the left, marked.
    const QStringList parts = details.split(QStringLiteral("；"));
    ASSERT_EQ(parts.size(), 2) << details.toStdString();
    // Both 增停： and 取消： are three UTF-16 units long, so slicing off 3 leaves the bare station name.
    // This relies on one station being added and one dropped.
    const QString added = parts[0].sliced(3);
    const QString dropped = parts[1].sliced(3);
    // Collects the rows with text in column 5, the change, as "station:change" with the station
    // from column 1. Comparing the whole list also proves that no other station is marked.
    const auto marked = [](QTableWidget* route) {
        QStringList stations;
        for (int row = 0; row < route->rowCount(); ++row) {
            if (!route->item(row, 5)->text().isEmpty())
                stations.append(route->item(row, 1)->text() + u':' + route->item(row, 5)->text());
        }
        return stations;
    };
    EXPECT_EQ(marked(routes->earlier_table()), QStringList{dropped + QStringLiteral(":改停站")});
    EXPECT_EQ(marked(routes->later_table()), QStringList{added + QStringLiteral(":改停站")});
    EXPECT_EQ(routes->later_table()->rowCount(), routes->earlier_table()->rowCount());
    const QTableWidget* later_route = routes->later_table();
    // The row is searched by name because its position depends on the generated route. Should no
    // row match, the loop would check nothing, but the comparison of marked stations above would
    // already have failed.
    for (int row = 0; row < later_route->rowCount(); ++row) {
        if (later_route->item(row, 1)->text() == added) {
            EXPECT_EQ(later_route->item(row, 0)->background().color(),
                      network_change_tint(routes->palette(), NetworkChange::StopsChanged));
        }
    }
}

TEST(NetworkChangesWindow, ExportWritesTheWorkbookIntoTheWorkingFolder)
{
    NetworkWindow w;
    NetworkChangesWindow* window = w.open();
    QTRY_VERIFY_WITH_TIMEOUT(!window->busy(), 30000);
    // This exports the default pair, which has no changed trains, so an empty table must still
    // give a workbook. Its file name carries both sweep names.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("network_export")), Qt::LeftButton);
    ASSERT_EQ(w.fixture.boxes.boxes().size(), 1);
    EXPECT_EQ(w.fixture.boxes.boxes()[0].text, QStringLiteral("导出成功！"));
    EXPECT_TRUE(ostrel::testing::entries(w.files.folder.path()).contains(QStringLiteral("全网变化_夏_秋.xlsx")));
}

TEST(NetworkChangesWindow, FewerThanTwoFinishedSweepsSaySo)
{
    // NetworkWindow is not used here, as its constructor would fill the archive. Without sweeps
    // there is nothing to compare, so the window must still leave its busy state, and export stays
    // disabled.
    ostrel::testing::ArchiveFolder files;
    ostrel::testing::WindowFixture fixture;
    fixture.window->btn_compare->menu()->findChild<QAction*>(QStringLiteral("compare_network"))->trigger();
    auto* window = fixture.root->findChild<NetworkChangesWindow*>();
    ASSERT_NE(window, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!window->busy(), 30000);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("network_status"))->text(),
              QStringLiteral("存档中还没有已完成的扫描"));
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("network_export"))->isEnabled());
}

} // namespace
