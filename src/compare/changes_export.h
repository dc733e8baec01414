// SPDX-License-Identifier: MIT
#pragma once

#include "compare/schedule_comparison.h"

#include <QString>
#include <optional>
#include <string>

namespace ostrel {

// "{station}_变化.xlsx".
QString changes_file_name(const QString& station);

// Writes the changes workbook into directory: one sheet "变化", the heading row and a row per change, every cell
// text. Written as the main export is: complete or not at all, the name kept inside the folder. Gives nothing on
// success, or the failure's description (export_failure_message turns it into the user's message).
std::optional<std::string> export_changes(const QString& directory, const QString& station,
                                          const ScheduleComparison& comparison);

} // namespace ostrel
