// SPDX-License-Identifier: MIT
// The sweep window, offscreen, on the real window:
//   ostrel-sweep-window list ARCHIVE [RUNS]   the sweeps list read and shown on an archive (first, then the median)
//   ostrel-sweep-window run [STATIONS]        a sweep of STATIONS (default 3000) against the tests' local HTTPS site
//                                             with no wait between requests: the longest pause of the window's event
//                                             loop (a tick asked for every 10 ms), and the process's CPU time per
//                                             station over the first and the last 100 stations
#include "window/sweep_window.h"
#include "archive/archive_keeper.h"
#include "page_generator.h"
#include "support/https_server.h"
#include "support/station_page.h"
#include "window/ostrel.h"
#include "window/sweep_desk.h"
#include "window/sweep_form.h"
#include "window/sweep_runner.h"
#include "window/sweeps_list.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <iostream>

namespace {

int time_list(const QString& path, int runs)
{
    ostrel::ArchiveKeeper keeper(path);
    ostrel::SweepsList list(keeper, path);
    list.show();
    std::vector<qint64> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        QString error;
        list.refresh(error);
        QCoreApplication::processEvents(); // laid out and painted
        times.push_back(timer.nsecsElapsed() / 1000);
        if (!error.isEmpty()) {
            std::cerr << qPrintable(error) << '\n';
            return 1;
        }
    }
    const qint64 first = times.front();
    std::sort(times.begin(), times.end());
    std::cout << list.rows().size() << " sweeps; first (archive opened) " << first / 1000.0 << " ms, median "
              << times[times.size() / 2] / 1000.0 << " ms of " << runs << '\n';
    return 0;
}

double cpu_ms()
{
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

int time_run(int stations)
{
    // The site on a thread of its own, as the real one is elsewhere: its handshakes are not the window's pauses.
    QThread site_thread;
    QObject on_site;
    on_site.moveToThread(&site_thread);
    site_thread.start();
    std::unique_ptr<ostrel::testing::HttpsServer> server;
    ostrel::bench::PageOptions options;
    options.trains = 40;
    const QByteArray page = ostrel::bench::generate_page(options);
    QStringList names;
    for (int index = 0; index < stations; ++index)
        names.append(QStringLiteral("站%1").arg(index, 4, 10, QLatin1Char('0')));
    QMetaObject::invokeMethod(
        &on_site,
        [&] {
            server = std::make_unique<ostrel::testing::HttpsServer>();
            for (const QString& name : names)
                server->set_response(ostrel::testing::search_target(name.toUtf8()),
                                     ostrel::testing::Response::page(page));
        },
        Qt::BlockingQueuedConnection);
    const auto close_site = qScopeGuard([&] {
        QMetaObject::invokeMethod(
            &on_site, [&] { server.reset(); }, Qt::BlockingQueuedConnection);
        site_thread.quit();
        site_thread.wait();
    });
    QTemporaryDir dir;
    qputenv("OSTREL_ARCHIVE", dir.filePath(QStringLiteral("archive.sqlite")).toUtf8());
    QWidget root;
    ostrel::Ostrel window(&root, server->base_url());
    root.show();
    root.findChild<QAction*>(QStringLiteral("compare_sweep"))->trigger();
    ostrel::SweepWindow* sweeps = window.sweep_desk->window();
    ostrel::SweepForm::override_delay(std::chrono::milliseconds(0));
    sweeps->findChild<QPlainTextEdit*>(QStringLiteral("sweep_stations"))->setPlainText(names.join(u'\n'));

    QElapsedTimer since_tick;
    qint64 longest_gap = 0;
    int longest_at = 0;   // stations read when it came
    qint64 first_gap = 0; // while the run begins, before its second station is stored
    int done = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 gap = since_tick.restart();
        if (gap > first_gap && done <= 1)
            first_gap = gap;
        if (gap > longest_gap && done > 1) {
            longest_gap = gap;
            longest_at = done;
        }
    });
    // The process's CPU time when the count of stations read reached each of these.
    std::vector<double> cpu_at(std::size_t(stations) + 1, -1);
    QObject::connect(&window.sweep_desk->runner(), &ostrel::SweepRunner::progressed,
                     [&](const ostrel::SweepFigures& figures) {
                         done = figures.done;
                         if (figures.done >= 0 && figures.done <= stations && cpu_at[std::size_t(figures.done)] < 0)
                             cpu_at[std::size_t(figures.done)] = cpu_ms();
                     });
    QElapsedTimer wall;
    QObject::connect(&window.sweep_desk->runner(), &ostrel::SweepRunner::ended, [&] {
        const auto per_station = [&](int from, int to) {
            // Counts the progress skipped over (several stations between two turns of the loop) are left out.
            while (from < to && cpu_at[std::size_t(from)] < 0)
                ++from;
            while (to > from && cpu_at[std::size_t(to)] < 0)
                --to;
            return to > from ? (cpu_at[std::size_t(to)] - cpu_at[std::size_t(from)]) / (to - from) : 0.0;
        };
        std::cout << stations << " stations in " << wall.elapsed() / 1000.0 << " s; longest pause of the event loop "
                  << longest_gap << " ms (at station " << longest_at << "), " << first_gap
                  << " ms as it began; CPU per station " << per_station(0, std::min(100, stations))
                  << " ms over the first 100, " << per_station(std::max(0, stations - 100), stations)
                  << " ms over the last 100\n";
        QCoreApplication::quit();
    });
    wall.start();
    since_tick.start();
    tick.start(10);
    sweeps->findChild<QPushButton*>(QStringLiteral("sweep_start"))->click();
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("list") && argc >= 3)
        return time_list(arguments[2], argc >= 4 ? arguments[3].toInt() : 7);
    if (arguments.value(1) == QLatin1String("run"))
        return time_run(argc >= 3 ? arguments[2].toInt() : 3000);
    std::cerr << "usage: ostrel-sweep-window list ARCHIVE [RUNS] | run [STATIONS]\n";
    return 2;
}
