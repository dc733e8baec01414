// SPDX-License-Identifier: MIT
#include "archive/archive.h"
#include "route_lookup/stored_routes.h"
#include "routes/route_book.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <iostream>

// Every route of the archive's latest finished sweep rebuilt, as a whole process: the calls read from the archive,
// then the routes built. Prints how long each part took; /usr/bin/time gives the whole and the peak memory. With a
// train number, first times that one train's route as --train works it out, from its own calls only.
int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: ostrel-route-rebuild ARCHIVE [TRAIN]\n";
        return 2;
    }
    QCoreApplication app(argc, argv);
    QString notice;
    QString error;
    const auto archive = ostrel::Archive::open(QString::fromLocal8Bit(argv[1]), notice);
    const auto sweep = archive ? archive->latest_finished_sweep(error) : std::nullopt;
    if (!sweep) {
        std::cerr << "no finished sweep: " << (archive ? error : notice).toStdString() << "\n";
        return 1;
    }
    QElapsedTimer timer;
    if (argc == 3) {
        timer.start();
        ostrel::StoredRoutes one(*archive, sweep);
        const auto route = one.route(argv[2], error);
        std::cout << argv[2] << ": " << (route ? route->stops.size() : 0) << " stops in " << timer.nsecsElapsed() / 1000
                  << " µs\n";
    }
    timer.start();
    const std::vector<ostrel::StationCall> calls = archive->sweep_calls(sweep->id, {}, error);
    const qint64 loaded = timer.restart();
    const ostrel::RouteBook book = ostrel::build_routes(calls);
    const qint64 built = timer.elapsed();
    std::size_t problems = 0;
    for (const ostrel::Route& route : book.routes())
        problems += route.problems.size();
    std::cout << calls.size() << " records read in " << loaded << " ms, " << book.routes().size() << " routes built in "
              << built << " ms, " << problems << " problems\n";
    return error.isEmpty() ? 0 : 1;
}
