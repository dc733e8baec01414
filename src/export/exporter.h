// SPDX-License-Identifier: MIT
#pragma once

#include "export/workbook_writer.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// Sorts rows by train number in code-point order, keeping the given order of equal numbers, then writes
// "{entry_text}_列车信息.xlsx" and after it "{entry_text}_信息.txt" (info_text and one line break) into directory.
// Gives nothing on success, or the failure's description; a file finished before a failure stays written.
std::optional<std::string> export_schedule(const QString& directory, const QString& entry_text,
                                           std::vector<SheetRow> rows, const QString& info_text);

// Rows by train number in code-point order, keeping the given order of equal numbers: the workbook's order.
std::vector<SheetRow> sorted_by_train_number(std::vector<SheetRow> rows);

// The export's rows as the window reads them off a freshly filled view: page order, six texts each.
std::vector<SheetRow> sheet_rows(const std::vector<TrainRecord>& records);

// Why the entry's text cannot begin a file name in the chosen folder (a path character, "." or "..", a control
// character), or nothing when it can.
std::optional<QString> refusal_reason(const QString& entry_text);

// file_name inside directory, whatever characters the name starts with.
QString path_in(const QString& directory, const QString& file_name);

// The error box's message for a failed export.
QString export_failure_message(const std::string& description);

} // namespace ostrel
