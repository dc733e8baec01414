// SPDX-License-Identifier: MIT
#include "network_archive.h"

#include "lookup/schedule_parser.h"

#include <QStringList>

namespace ostrel::bench {

// Fills one archive sweep straight from a generated network, with one read per station taken from
// station_rows. The sweep has to be open before the station list and the reads can go in under its
// id, and it is marked finished only after the last read. The first archive call that fails ends
// the run with nullopt, leaving the reads stored so far in place.
std::optional<SweepInfo> store_network_sweep(Archive& archive, const Network& network, const QString& name,
                                             bool with_pages, QString& error)
{
    std::optional<SweepInfo> sweep = archive.open_sweep(name, error);
    if (!sweep)
        return std::nullopt;
    QStringList stations;
    for (const std::string& station : network.stations)
        stations.append(QString::fromStdString(station));
    if (!archive.add_sweep_stations(sweep->id, stations, error))
        return std::nullopt;
    for (const auto& [station, rows] : station_rows(network)) {
        ReadToStore read{QString::fromStdString(station),
                         QDateTime::currentDateTimeUtc(),
                         QStringLiteral("https://127.0.0.1/search/station/"),
                         {},
                         {}};
        if (with_pages)
            read.page_utf8 = station_page(station, rows);
        for (const PageTrain& r : rows) {
            // PageTrain carries no type, so it is worked out from the train's ends and this
            // station, as network_calls does.
            read.records.push_back(
                {r.number, std::string(class_train(r.from, r.to, station)), r.from, r.to, r.arrival, r.departure});
        }
        if (!archive.store_in_sweep(sweep->id, read, error))
            return std::nullopt;
    }
    if (!archive.set_sweep_finished(sweep->id, true, error))
        return std::nullopt;
    // Asked for again because the SweepInfo from open_sweep predates the stations, the reads and
    // the finished mark.
    return archive.sweep_named(name, error);
}

} // namespace ostrel::bench
