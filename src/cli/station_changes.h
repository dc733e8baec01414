// SPDX-License-Identifier: MIT
#pragma once

#include "cli/run_archive.h"
#include "compare/schedule_comparison.h"
#include "export/workbook_writer.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::cli {

// What --changes found for one station's read.
struct StationChanges {
    std::optional<ScheduleComparison> comparison; // with the latest stored read whose trains differ
    QString none;                                 // why there is nothing to compare with, when there is not
    QString failure;                              // why the archive could not tell, when it could not
};

// Compares the read with the station's latest stored read whose trains differ, looked up before the read is stored.
StationChanges find_changes(RunArchive& archive, const QString& station, const std::vector<TrainRecord>& records);

// The station's line on standard output: "武汉\t新增1，停开0，…，不变20", or the station and why there is none.
QString changes_line(const QString& station, const StationChanges& changes);

// The combined workbook's sheet "变化": a row per station, its name and the six counts, or why there are none.
const QString& changes_sheet_name();
std::vector<std::string> changes_sheet_heading();
std::vector<std::string> changes_sheet_row(const QString& station, const StationChanges& changes);
TextSheet changes_sheet(std::span<const std::vector<std::string>> rows);

} // namespace ostrel::cli
