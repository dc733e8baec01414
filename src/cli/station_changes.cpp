// SPDX-License-Identifier: MIT
#include "cli/station_changes.h"

namespace ostrel::cli {

StationChanges find_changes(RunArchive& archive, const QString& station, const std::vector<TrainRecord>& records)
{
    StationChanges changes;
    QString error;
    const EarlierRead earlier = archive.earlier_read(station, records, error);
    if (!error.isEmpty())
        changes.failure = QStringLiteral("无法与存档比较：%1").arg(error);
    else if (earlier.differing)
        changes.comparison = compare_schedules(earlier.differing->records, records);
    else if (earlier.station_stored)
        changes.none = QStringLiteral("没有可比较的先前存档（先前存档的列车与本次相同）");
    else
        changes.none = QStringLiteral("没有可比较的先前存档");
    return changes;
}

QString changes_line(const QString& station, const StationChanges& changes)
{
    QString name = station;
    name.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
    const QString what =
        changes.comparison ? QString::fromStdString(counts_line(changes.comparison->counts)) : changes.none;
    return QStringLiteral("%1\t%2\n").arg(name, what);
}

const QString& changes_sheet_name()
{
    static const QString name = QStringLiteral("变化");
    return name;
}

std::vector<std::string> changes_sheet_heading()
{
    std::vector<std::string> heading = {"车站"};
    for (std::size_t kind = 0; kind < kChangeKindCount; ++kind)
        heading.emplace_back(change_kind_name(static_cast<ChangeKind>(kind)));
    heading.emplace_back("不变");
    return heading;
}

std::vector<std::string> changes_sheet_row(const QString& station, const StationChanges& changes)
{
    std::vector<std::string> row(kChangeKindCount + 2);
    row[0] = station.toStdString();
    if (!changes.comparison) {
        row[1] = (changes.failure.isEmpty() ? changes.none : changes.failure).toStdString();
        return row;
    }
    const ChangeCounts& counts = changes.comparison->counts;
    for (std::size_t kind = 0; kind < kChangeKindCount; ++kind)
        row[kind + 1] = std::to_string(counts.changed[kind]);
    row.back() = std::to_string(counts.unchanged);
    return row;
}

TextSheet changes_sheet(std::span<const std::vector<std::string>> rows)
{
    std::vector<bool> numbers(kChangeKindCount + 2, true);
    numbers[0] = false;
    return {changes_sheet_name(), changes_sheet_heading(), rows, std::move(numbers)};
}

} // namespace ostrel::cli
