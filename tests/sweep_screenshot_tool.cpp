// SPDX-License-Identifier: MIT
// Renders the sweep window as a user sees it, for the README: ostrel-sweep-screenshot OUT.png. A finished sweep of
// last month in the list, and this month's paused part way, one station failed, against the tests' local site.
#include "support/https_server.h"
#include "support/station_page.h"
#include "window/ostrel.h"
#include "window/sweep_desk.h"
#include "window/sweep_form.h"
#include "window/sweep_runner.h"
#include "window/sweep_window.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList kStations = {"北京西",   "石家庄", "郑州东", "武汉",   "长沙南", "广州南",
                               "上海虹桥", "南京南", "济南西", "天津西", "合肥南", "杭州东"};

bool sweep(ostrel::Ostrel& window, const QString& name, const QStringList& stations, int pause_at)
{
    ostrel::SweepWindow* sweeps = window.sweep_desk->window();
    ostrel::SweepRunner& runner = window.sweep_desk->runner();
    sweeps->findChild<QLineEdit*>(QStringLiteral("sweep_name"))->setText(name);
    sweeps->findChild<QPlainTextEdit*>(QStringLiteral("sweep_stations"))->setPlainText(stations.join(u'\n'));
    const QMetaObject::Connection pausing =
        QObject::connect(&runner, &ostrel::SweepRunner::progressed, [&runner, pause_at](const ostrel::SweepFigures& f) {
            if (pause_at > 0 && f.done >= pause_at && !f.paused)
                runner.pause();
        });
    sweeps->findChild<QPushButton*>(QStringLiteral("sweep_start"))->click();
    const bool done =
        QTest::qWaitFor([&] { return pause_at > 0 ? runner.figures().paused : !runner.running(); }, 60000);
    QObject::disconnect(pausing);
    return done;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    ostrel::testing::HttpsServer server;
    for (const QString& station : kStations)
        server.set_response(
            ostrel::testing::search_target(station.toUtf8()),
            ostrel::testing::Response::page(ostrel::testing::station_page(
                {{"G79", "北京西", "深圳北", "10:00", "10:04"}, {"Z35", "北京西", "广州", "----", "20:00"}})));
    // A station the site has no page for: its failure and reason in the list.
    server.set_response(ostrel::testing::search_target("郑州东"), {404, {}, "not found"});
    QTemporaryDir archive_folder;
    qputenv("OSTREL_ARCHIVE", archive_folder.filePath(QStringLiteral("archive.sqlite")).toUtf8());
    QWidget root;
    ostrel::Ostrel window(&root, server.base_url());
    root.show();
    root.findChild<QAction*>(QStringLiteral("compare_sweep"))->trigger();
    ostrel::SweepForm::override_delay(std::chrono::milliseconds(0));
    if (!sweep(window, QStringLiteral("2026年12月"), kStations, 0))
        return 1;
    // This month's at the real pace, so that its rate and time left are a sweep's.
    ostrel::SweepForm::override_delay(std::nullopt);
    if (!sweep(window, QStringLiteral("2027年1月"), kStations, 5))
        return 1;
    ostrel::SweepWindow* sweeps = window.sweep_desk->window();
    sweeps->findChild<QLineEdit*>(QStringLiteral("sweep_name"))->setText(QStringLiteral("2027年1月"));
    sweeps->resize(1000, 680);
    QTest::qWait(300);
    return sweeps->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
