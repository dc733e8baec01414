// SPDX-License-Identifier: MIT
#include "network_archive.h"
#include "network_generator.h"
#include "network_revision.h"

#include <QCoreApplication>
#include <QString>
#include <iostream>
#include <string>

// Stores a generated network and its revision (a 调图's worth of changes) in an archive as two finished sweeps,
// 调图前 and 调图后, for timing --network-changes and the 全网变化 window on an archive of a national size.
int main(int argc, char** argv)
{
    // The count is settled first because network_size_options receives argv without its length.
    if (argc != 5) {
        std::cerr << "usage: ostrel-make-network-pair STATIONS TRAINS MAX_STOPS ARCHIVE\n";
        return 2;
    }
    const std::optional<ostrel::bench::NetworkOptions> options = ostrel::bench::network_size_options(argv);
    if (!options) {
        std::cerr << "STATIONS, TRAINS and MAX_STOPS must be numbers\n";
        return 2;
    }
    QCoreApplication app(argc, argv);
    const ostrel::bench::Network before = ostrel::bench::generate_network(*options);
    // The counts are fixed and add up to 1,630, whatever TRAINS is, so on a smaller network they
    // touch a larger share of the trains. The revision is returned as a separate network, and the
    // first one is still needed below for its own sweep and for the totals.
    const ostrel::bench::RevisedNetwork after = ostrel::bench::revise_network(before, {.added = 230,
                                                                                       .stopped = 200,
                                                                                       .renumbered = 100,
                                                                                       .retimed = 600,
                                                                                       .rerouted = 300,
                                                                                       .shortened = 100,
                                                                                       .renumbered_retimed = 50,
                                                                                       .partly_renumbered = 50});
    QString notice;
    QString error;
    const auto archive = ostrel::Archive::open(QString::fromLocal8Bit(argv[4]), notice);
    // The order matters: a null archive ends the test before it is dereferenced, and the revised
    // sweep is stored only once the earlier one has succeeded.
    if (!archive || !ostrel::bench::store_network_sweep(*archive, before, QStringLiteral("调图前"), false, error) ||
        !ostrel::bench::store_network_sweep(*archive, after.network, QStringLiteral("调图后"), false, error)) {
        // Without an archive the reason is in notice; after a failed store it is in error.
        std::cerr << (archive ? error : notice).toStdString() << "\n";
        return 1;
    }
    // Counts the stops of the network before revision only: two trains with 5 and 8 stops give 13
    // calls. The last figure printed is the number of changes the revision recorded, not the
    // number asked for.
    std::size_t calls = 0;
    for (const auto& train : before.trains)
        calls += train.stops.size();
    std::cout << "stations " << before.stations.size() << ", trains " << before.trains.size() << ", calls " << calls
              << ", changes " << after.changes.size() << "\n";
    return 0;
}
