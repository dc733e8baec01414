// SPDX-License-Identifier: MIT
// Takes the README's picture of 全网变化: a generated network and its revision stored as two sweeps in an archive of
// its own, compared by the real window, and a train's routes side by side.

#include "network_archive.h"
#include "network_revision.h"
#include "window/network_changes_window.h"
#include "window/train_routes_window.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("archive.sqlite"));
    {
        QString notice;
        QString error;
        const auto archive = ostrel::Archive::open(path, notice);
        const ostrel::bench::Network before =
            ostrel::bench::generate_network({.seed = 5, .stations = 80, .trains = 600});
        const ostrel::bench::RevisedNetwork after = ostrel::bench::revise_network(before, {});
        if (!archive || !ostrel::bench::store_network_sweep(*archive, before, QStringLiteral("春季"), false, error) ||
            !ostrel::bench::store_network_sweep(*archive, after.network, QStringLiteral("夏季"), false, error))
            return 1;
    }
    ostrel::NetworkChangesWindow window(path);
    window.resize(1150, 520);
    window.show();
    window.compare({}, {});
    if (!QTest::qWaitFor([&] { return !window.busy(); }, 30000) || !window.report())
        return 1;
    QTest::qWait(300);
    if (!window.grab().save(QString::fromLocal8Bit(argv[1])))
        return 1;
    window.show_change(ostrel::NetworkChange::StopsChanged);
    ostrel::TrainRoutesWindow* routes = window.open_routes(0);
    if (!routes)
        return 1;
    routes->resize(900, 420);
    QTest::qWait(300);
    return routes->grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
