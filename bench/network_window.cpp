// SPDX-License-Identifier: MIT
#include "window/network_changes_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <iostream>

// The 全网变化 window on an archive's latest two sweeps, offscreen: how long until the report is shown, and the
// longest the window's event loop went without turning meanwhile (a tick asked for every 10 ms).
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: ostrel-network-window ARCHIVE\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ostrel::NetworkChangesWindow window(QString::fromLocal8Bit(argv[1]));
    window.show();
    QElapsedTimer since_tick;
    qint64 longest_gap = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longest_gap = std::max(longest_gap, since_tick.restart()); });
    QElapsedTimer timer;
    QObject::connect(&window, &ostrel::NetworkChangesWindow::finished, [&] {
        const qint64 shown = timer.elapsed();
        std::cout << "report shown in " << shown << " ms, longest pause of the event loop " << longest_gap << " ms, "
                  << (window.report() ? window.report()->comparison.differences.size() : 0) << " trains changed\n";
        app.quit();
    });
    timer.start();
    since_tick.start();
    tick.start(10);
    window.compare({}, {});
    return app.exec();
}
