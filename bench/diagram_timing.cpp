// SPDX-License-Identifier: MIT
#include "diagram/diagram_file.h"
#include "line_network.h"
#include "network_archive.h"
#include "route_lookup/stored_diagram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <iostream>

namespace {

constexpr int kLineStations = 60;
constexpr int kLineTrains = 500;
constexpr int kRuns = 7;

// A national sweep (3,000 stations, 15,000 trains of 20 to 40 stops) with a line of 60 more stations and 500 trains
// along it, stored as the sweep 全网; the line's stations, one a line, into `line_file`.
bool make_archive(const QString& path, const QString& line_file)
{
    ostrel::bench::NetworkOptions options;
    options.stations = 3000;
    options.trains = 15000;
    options.min_stops = 20;
    options.max_stops = 40;
    ostrel::bench::Network network = ostrel::bench::generate_network(options);
    std::vector<std::string> line;
    QByteArray names;
    for (int i = 1; i <= kLineStations; ++i) {
        line.push_back("沿线" + std::to_string(i) + "站");
        names += QByteArray::fromStdString(line.back()) + '\n';
    }
    network.stations.insert(network.stations.end(), line.begin(), line.end());
    for (ostrel::bench::NetworkTrain& train : ostrel::bench::line_trains(line, kLineTrains, 38))
        network.trains.push_back(std::move(train));
    QFile file(line_file);
    if (!file.open(QIODevice::WriteOnly) || file.write(names) != names.size())
        return false;
    QString notice;
    QString error;
    const auto archive = ostrel::Archive::open(path, notice);
    if (!archive || !ostrel::bench::store_network_sweep(*archive, network, QStringLiteral("全网"), false, error)) {
        std::cerr << (archive ? error : notice).toStdString() << "\n";
        return false;
    }
    return true;
}

qint64 median(std::vector<qint64> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

// The line's diagram built from the archive as the window and ostrel-cli build it (given as a file, and found
// between its two ends), then its .pyetgr, each the median of seven runs in µs. Makes the archive first when it is
// missing. /usr/bin/time gives the peak memory.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: ostrel-diagram-timing ARCHIVE LINE_FILE\n";
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString line_file = QString::fromLocal8Bit(argv[2]);
    if (!QFileInfo::exists(path) && !make_archive(path, line_file))
        return 1;
    QString notice;
    QString error;
    const auto archive = ostrel::Archive::open(path, notice);
    if (!archive)
        return 1;
    ostrel::DiagramChoice given;
    given.line_file = line_file;
    ostrel::DiagramChoice found;
    found.stations = {"沿线1站", "沿线" + std::to_string(kLineStations) + "站"};
    for (const auto& [label, choice] : {std::pair{"given", given}, std::pair{"found", found}}) {
        std::vector<qint64> built, written;
        std::size_t stations = 0, trains = 0, bytes = 0;
        for (int run = 0; run < kRuns; ++run) {
            QElapsedTimer timer;
            timer.start();
            const auto diagram = ostrel::stored_diagram(*archive, {}, choice, error);
            built.push_back(timer.nsecsElapsed() / 1000);
            if (!diagram) {
                std::cerr << error.toStdString() << "\n";
                return 1;
            }
            timer.restart();
            const ostrel::diagram::DiagramFile file = ostrel::diagram::diagram_file(*diagram);
            written.push_back(timer.nsecsElapsed() / 1000);
            stations = diagram->line.line.stations.size();
            trains = diagram->trains.size();
            bytes = static_cast<std::size_t>(file.bytes.size());
        }
        std::cout << label << ": " << stations << " stations, " << trains << " trains; built " << median(built)
                  << " µs, .pyetgr " << median(written) << " µs (" << bytes << " bytes)\n";
    }
    return 0;
}
