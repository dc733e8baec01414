// SPDX-License-Identifier: MIT
#include "cli/combined_workbook.h"

#include "cli/sheet_names.h"
#include "cli/station_changes.h"
#include "export/workbook_writer.h"

namespace ostrel::cli {

namespace {

const QString& summary_sheet_name()
{
    static const QString name = QStringLiteral("汇总");
    return name;
}

SheetRow summary_heading()
{
    return {"站名", "共", "始发", "终到", "过路", "重复信息"};
}

} // namespace

std::optional<QString> write_combined_workbook(const QString& path, const std::vector<CombinedStation>& stations,
                                               bool with_changes)
{
    QStringList station_names;
    for (const CombinedStation& station : stations)
        station_names.append(station.station);
    // "History" is Excel's own.
    const QStringList names =
        worksheet_names(station_names, {summary_sheet_name(), changes_sheet_name(), QStringLiteral("History")});

    std::vector<SheetRow> summary;
    summary.reserve(stations.size());
    for (const CombinedStation& station : stations) {
        summary.push_back({station.station.toStdString(), std::to_string(station.counts.total),
                           std::to_string(station.counts.starting), std::to_string(station.counts.ending),
                           std::to_string(station.counts.passing), std::to_string(station.duplicate_messages)});
    }
    std::vector<AnySheet> sheets;
    sheets.reserve(stations.size() + 2);
    sheets.push_back(
        WorksheetContent{summary_sheet_name(), summary_heading(), summary, {false, true, true, true, true, true}});
    std::vector<std::vector<std::string>> changes;
    if (with_changes) {
        for (const CombinedStation& station : stations)
            changes.push_back(station.changes_row);
        sheets.push_back(changes_sheet(changes));
    }
    const SheetRow heading = record_heading();
    for (std::size_t index = 0; index < stations.size(); ++index)
        sheets.push_back(WorksheetContent{
            names[static_cast<qsizetype>(index)], heading, stations[index].rows.rows, {}, stations[index].rows.marks});
    const std::optional<std::string> failure =
        guarded_export([&] { return write_workbook(path, std::span<const AnySheet>(sheets)); });
    if (!failure)
        return std::nullopt;
    return export_failure_message(*failure).replace(u'\n', u' ');
}

} // namespace ostrel::cli
