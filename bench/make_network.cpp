// SPDX-License-Identifier: MIT
#include "network_archive.h"
#include "network_generator.h"

#include <QCoreApplication>
#include <QString>
#include <iostream>
#include <string>

// Stores a generated network in an archive as a finished sweep, for timing --train and --between as whole processes
// on an archive of a national size. Prints one train number of each kind to ask about.
int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        std::cerr << "usage: ostrel-make-network STATIONS TRAINS MAX_STOPS ARCHIVE [SEED]\n";
        return 2;
    }
    std::optional<ostrel::bench::NetworkOptions> options = ostrel::bench::network_size_options(argv);
    try {
        if (options && argc == 6)
            options->seed = std::stoull(argv[5]);
    } catch (const std::exception&) {
        options.reset();
    }
    if (!options) {
        std::cerr << "STATIONS, TRAINS, MAX_STOPS and SEED must be numbers\n";
        return 2;
    }
    QCoreApplication app(argc, argv);
    const ostrel::bench::Network network = ostrel::bench::generate_network(*options);
    QString notice;
    QString error;
    const auto archive = ostrel::Archive::open(QString::fromLocal8Bit(argv[4]), notice);
    if (!archive || !ostrel::bench::store_network_sweep(*archive, network, QStringLiteral("全网"), false, error)) {
        std::cerr << (archive ? error : notice).toStdString() << "\n";
        return 1;
    }
    std::size_t calls = 0;
    for (const auto& train : network.trains)
        calls += train.stops.size();
    std::cout << "stations " << network.stations.size() << ", trains " << network.trains.size() << ", calls " << calls
              << "\nrenumbered " << network.trains.front().number << " long "
              << network.trains[static_cast<std::size_t>(options->renumbered)].number << " plain "
              << network.trains.back().number << "\nbetween " << network.trains.back().stops.front().station << ' '
              << network.trains.back().stops.back().station << "\n";
    return 0;
}
