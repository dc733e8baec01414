// SPDX-License-Identifier: MIT
#include "compare/changes_export.h"

#include "compare/change_table.h"
#include "export/exporter.h"
#include "export/workbook_writer.h"

namespace ostrel {

QString changes_file_name(const QString& station)
{
    return station + QStringLiteral("_变化.xlsx");
}

std::optional<std::string> export_changes(const QString& directory, const QString& station,
                                          const ScheduleComparison& comparison)
{
    const QString file_name = changes_file_name(station);
    if (const auto reason = refusal_reason(station))
        return (*reason + QStringLiteral(": '") + file_name + u'\'').toStdString();
    std::vector<ChangeRow> rows;
    rows.reserve(comparison.changes.size());
    for (const TrainChange& change : comparison.changes)
        rows.push_back(change_row(change));
    return write_workbook(path_in(directory, file_name), TextSheet{QStringLiteral("变化"), change_headings(), rows});
}

} // namespace ostrel
