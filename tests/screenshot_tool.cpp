// SPDX-License-Identifier: MIT
// Renders the window as a user sees it after a query, for the README: ostrel-screenshot OUT.png [CHANGES.png
// [ROUTE.png]]; the second picture is the changes window comparing that list with an earlier export of the station,
// the third the route of one of its trains from a sweep.
#include "archive/archive.h"
#include "export/exporter.h"
#include "support/https_server.h"
#include "support/station_page.h"
#include "window/changes_window.h"
#include "window/compare_launcher.h"
#include "window/ostrel.h"
#include "window/route_launcher.h"
#include "window/route_window.h"
#include "window/train_list.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Has to be kept in step with earlier_list(), as the changes window shows the differences between
// the two: T109 here is T9 there, K1159 leaves at 08:20 instead of 08:13, Z281 ends at 广州 instead
// of 深圳, and K47 is missing here.
QByteArray demo_page()
{
    return ostrel::testing::station_page({
        {"G101", "北京南", "上海虹桥", "----", "06:36"},
        {"G5", "北京南", "上海", "----", "07:00"},
        {"D709", "北京", "上海", "----", "19:22"},
        {"G102", "上海虹桥", "北京南", "12:52", "----"},
        {"K1159", "北京西", "南昌", "08:12", "08:20"},
        {"T109", "北京", "上海", "----", "19:33"},
        {"Z281", "北京西", "广州", "10:02", "10:12"},
        {"Z283", "北京西", "广州", "10:02", "10:12"},
        {"G7", "北京南", "上海", "----", "08:00"},
        {"1461", "北京", "上海", "----", "11:55"},
        {"G9", "北京南", "上海", "----", "09:00"},
        {"K1160", "南昌", "北京西", "15:30", "15:38"},
    });
}

// The station's list before a timetable revision: one train stopped, one renumbered, one rerouted, one retimed, and
// G9 not yet running.
std::vector<ostrel::SheetRow> earlier_list()
{
    // The types are written out by hand, and must match what the list gives for 北京: 始发车 just where
    // the start is 北京 itself, so a train from 北京南 is 过路车.
    return {
        {"G101", "过路车", "北京南", "上海虹桥", "----", "06:36"},
        {"G5", "过路车", "北京南", "上海", "----", "07:00"},
        {"D709", "始发车", "北京", "上海", "----", "19:22"},
        {"G102", "过路车", "上海虹桥", "北京南", "12:52", "----"},
        {"K1159", "过路车", "北京西", "南昌", "08:05", "08:13"},
        {"T9", "始发车", "北京", "上海", "----", "19:33"},
        {"Z281", "过路车", "北京西", "深圳", "10:02", "10:12"},
        {"Z283", "过路车", "北京西", "广州", "10:02", "10:12"},
        {"G7", "过路车", "北京南", "上海", "----", "08:00"},
        {"1461", "始发车", "北京", "上海", "----", "11:55"},
        {"K1160", "过路车", "南昌", "北京西", "15:30", "15:38"},
        {"K47", "过路车", "北京西", "桂林", "23:50", "23:58"},
    };
}

bool save_changes_window(ostrel::Ostrel& window, QWidget& root, const QString& path)
{
    // Deletes the workbook when the function returns, by which time the comparison has been made
    // and its picture taken.
    QTemporaryDir folder;
    // A result that tests true means the export failed.
    if (ostrel::export_schedule(folder.path(), QStringLiteral("北京"), earlier_list(), {}))
        return false;
    // Must be the name that the export gives a workbook for 北京.
    const QString earlier = folder.filePath(QStringLiteral("北京_列车信息.xlsx"));
    // Answers in place of the file dialog, which would wait for a user; so it is set before the
    // action is triggered.
    ostrel::set_workbook_picker([&](QWidget*, const QString&) { return earlier; });
    window.compare_launcher->menu()->findChild<QAction*>(QStringLiteral("compare_workbook"))->trigger();
    auto* changes = root.findChild<ostrel::ChangesWindow*>();
    if (!changes)
        return false;
    changes->resize(900, 330);
    // Runs the event loop for a while, so the window is laid out at its new size before it is
    // drawn into the picture.
    QTest::qWait(300);
    return changes->grab().save(path);
}

// Z281's calls as a sweep of its stations found them, passing 北京 as the demo list has it.
bool store_demo_sweep(const QString& archive_path)
{
    struct Call {
        const char* station;
        const char* arrival;
        const char* departure;
    };
    // In running order, passing midnight between 长沙 at 23:18 and 衡阳 at 01:02.
    const Call calls[] = {{"北京西", "----", "09:30"}, {"北京", "10:02", "10:12"}, {"石家庄", "12:20", "12:26"},
                          {"郑州", "15:40", "15:48"},  {"武昌", "20:05", "20:15"}, {"长沙", "23:10", "23:18"},
                          {"衡阳", "01:02", "01:06"},  {"郴州", "02:40", "02:44"}, {"韶关东", "04:25", "04:29"},
                          {"广州", "06:35", "----"}};
    QString notice;
    QString error;
    const auto archive = ostrel::Archive::open(archive_path, notice);
    // An archive that did not open gives an empty sweep too, so the one check below covers both
    // failures.
    const auto sweep = archive ? archive->open_sweep(QStringLiteral("2026年12月"), error) : std::nullopt;
    if (!sweep)
        return false;
    QStringList stations;
    for (const Call& call : calls)
        stations.append(QString::fromUtf8(call.station));
    // The sweep is given its full list of stations first, then the read of each.
    if (!archive->add_sweep_stations(sweep->id, stations, error))
        return false;
    for (const Call& call : calls) {
        // A string_view compares the text; two plain char pointers would compare addresses.
        const std::string type = call.station == std::string_view("北京西") ? "始发车"
                                 : call.station == std::string_view("广州") ? "终到车"
                                                                            : "过路车";
        const ostrel::ReadToStore read{QString::fromUtf8(call.station),
                                       QDateTime::currentDateTimeUtc(),
                                       QStringLiteral("https://www.chalieche.com/search/station/"),
                                       {},
                                       {{"Z281", type, "北京西", "广州", call.arrival, call.departure}}};
        if (!archive->store_in_sweep(sweep->id, read, error))
            return false;
    }
    // Comes last, so a sweep with a failed read is not marked finished.
    return archive->set_sweep_finished(sweep->id, true, error);
}

bool save_route_window(ostrel::Ostrel& window, const QString& path)
{
    // The number must be the one stored by store_demo_sweep(), which main() has run before the
    // window was made.
    ostrel::RouteWindow* route = window.route_launcher->open_route(QStringLiteral("Z281"));
    route->resize(560, 400);
    QTest::qWait(300);
    return route->grab().save(path);
}

} // namespace

// Returns 2 for a wrong number of arguments and 1 when a step fails. The pictures are made in
// order, so a failure leaves the earlier ones on disk.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2 || argc > 4)
        return 2;
    // The demo read goes to an archive of its own, never the user's.
    QTemporaryDir archive_folder;
    const QString archive = archive_folder.filePath(QStringLiteral("archive.sqlite"));
    // Set before the window is created, so that it finds this path when it opens its archive.
    qputenv("OSTREL_ARCHIVE", archive.toUtf8());
    // The sweep is needed for the third picture alone.
    if (argc == 4 && !store_demo_sweep(archive))
        return 1;
    ostrel::testing::HttpsServer server;
    // Must be in place before the click below sends the query.
    server.set_response(ostrel::testing::kSearchPath, ostrel::testing::Response::page(demo_page()));
    QWidget root;
    ostrel::Ostrel window(&root, server.base_url());
    root.show();
    window.entry_station->setText(QStringLiteral("北京"));
    window.btn_fetch->click();
    // The button being enabled again marks the end of the read; after 10 seconds without that, the
    // tool gives up.
    if (!QTest::qWaitFor([&] { return window.btn_fetch->isEnabled(); }, 10000))
        return 1;
    QTest::qWait(300);
    if (!root.grab().save(QString::fromLocal8Bit(argv[1])))
        return 1;
    if (argc >= 3 && !save_changes_window(window, root, QString::fromLocal8Bit(argv[2])))
        return 1;
    // Reads as (argc < 4 || saved) ? 0 : 1, so without a third path the run has succeeded here.
    return argc < 4 || save_route_window(window, QString::fromLocal8Bit(argv[3])) ? 0 : 1;
}
