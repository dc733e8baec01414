// SPDX-License-Identifier: MIT
#pragma once

#include "duplicates/duplicate_report.h"
#include "model/train_record.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace ostrel {

// Six UTF-8 texts in TrainRecord order.
using SheetRow = std::array<std::string, kColumnCount>;

// The exported sheet's heading row: the names of record_columns.
SheetRow record_heading();

// One entry per row, or none at all: the row's duplicate group, whose rows are filled with one of two tints taking
// turns between groups, and whose note goes on the row's train number.
using RowMarks = std::span<const std::optional<DuplicateMark>>;

// Writes the workbook with the one sheet "Sheet1": the heading row of record_columns, then the rows in the given
// order, every value a text cell, with their marks. The old file at target_path is replaced only once the new one is
// complete. Gives nothing on success, or the failure's description.
std::optional<std::string> write_workbook(const QString& target_path, const std::vector<SheetRow>& rows,
                                          RowMarks marks = {});

// One sheet of a workbook of several: its name (as Excel takes it: unique in the workbook, at most 31 characters,
// none of []:*?/\), the heading row, then the rows, each with the heading's filter and frozen under it. Columns
// marked in number_columns hold whole numbers, written as numbers. Marks as above.
struct WorksheetContent {
    QString name;
    SheetRow headings;
    std::span<const SheetRow> rows;
    std::array<bool, kColumnCount> number_columns{};
    RowMarks marks{};
};

// Writes the sheets in the given order, replacing the old file at target_path only once the new one is complete.
std::optional<std::string> write_workbook(const QString& target_path, std::span<const WorksheetContent> sheets);

// A sheet of any number of columns, every cell text, each row as long as the headings; columns marked in
// number_columns (when it is not empty) hold whole numbers, written as numbers, and text where a cell holds no number.
// A row with a colour in row_tints (0xRRGGBB, one entry per row or none at all) is filled with it.
struct TextSheet {
    QString name;
    std::vector<std::string> headings;
    std::span<const std::vector<std::string>> rows;
    std::vector<bool> number_columns{};
    std::vector<std::optional<std::uint32_t>> row_tints{};
};

// Sheets of either kind in one workbook, in the given order, written as above.
using AnySheet = std::variant<WorksheetContent, TextSheet>;
std::optional<std::string> write_workbook(const QString& target_path, std::span<const AnySheet> sheets);

// Writes the one sheet as the other overloads do: complete, or the old file left as it was.
std::optional<std::string> write_workbook(const QString& target_path, const TextSheet& sheet);

} // namespace ostrel
