// SPDX-License-Identifier: MIT
#include "network/network_export.h"

#include "export/exporter.h"
#include "export/workbook_writer.h"
#include "network/network_table.h"

namespace ostrel {

std::optional<std::string> export_network_changes(const QString& directory, const NetworkReport& report)
{
    const QString file_name = network_changes_file_name(report.earlier.name, report.later.name);
    // A sweep's name is the user's text: it must not lead the file out of the folder.
    if (refusal_reason(file_name))
        return (QStringLiteral("扫描名含有文件名中不能有的字符: '") + file_name + u'\'').toStdString();
    std::vector<TextRow> trains;
    std::vector<std::optional<std::uint32_t>> tints;
    trains.reserve(report.comparison.differences.size());
    tints.reserve(report.comparison.differences.size());
    for (const TrainDifference& difference : report.comparison.differences) {
        trains.push_back(network_row(difference));
        tints.push_back(network_change_fill(difference.changes.first()));
    }
    std::vector<bool> train_numbers(kNetworkColumnCount);
    train_numbers[kNetworkStationsColumn] = true;

    std::vector<TextRow> stations;
    stations.reserve(report.comparison.stations.size());
    for (const StationTally& station : report.comparison.stations)
        stations.push_back(station_tally_row(station));
    std::vector<bool> station_numbers(kNetworkChangeCount + 2, true);
    station_numbers[0] = false;

    const std::vector<TextRow> notes = notes_rows(report);
    const std::vector<AnySheet> sheets = {
        TextSheet{QStringLiteral("车次变化"), network_headings(), trains, train_numbers, tints},
        TextSheet{QStringLiteral("车站汇总"), station_tally_headings(), stations, station_numbers},
        TextSheet{QStringLiteral("说明"), notes_headings(), notes},
    };
    return write_workbook(path_in(directory, file_name), std::span<const AnySheet>(sheets));
}

} // namespace ostrel
