// SPDX-License-Identifier: MIT
#pragma once

#include "model/train_record.h"

#include <QString>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

// Six UTF-8 texts in TrainRecord order.
using SheetRow = std::array<std::string, kColumnCount>;

// The exported sheet's heading row: the names of record_columns.
SheetRow record_heading();

// Writes the workbook with the one sheet "Sheet1": the heading row of record_columns, then the rows in the given
// order, every value a text cell. The old file at target_path is replaced only once the new one is complete.
// Gives nothing on success, or the failure's description.
std::optional<std::string> write_workbook(const QString& target_path, const std::vector<SheetRow>& rows);

// One sheet of a workbook of several: its name (as Excel takes it: unique in the workbook, at most 31 characters,
// none of []:*?/\), the heading row, then the rows, each with the heading's filter and frozen under it. Columns
// marked in number_columns hold whole numbers, written as numbers.
struct WorksheetContent {
    QString name;
    SheetRow headings;
    std::span<const SheetRow> rows;
    std::array<bool, kColumnCount> number_columns{};
};

// Writes the sheets in the given order, replacing the old file at target_path only once the new one is complete.
std::optional<std::string> write_workbook(const QString& target_path, std::span<const WorksheetContent> sheets);

} // namespace ostrel
