// SPDX-License-Identifier: MIT
#pragma once

#include "export/workbook_writer.h"

#include <QString>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// A station's rows as its sheet holds them: by train number in code-point order, equal numbers in the order given,
// each row with its duplicate group's mark.
struct StationRows {
    std::vector<SheetRow> rows;
    std::vector<std::optional<DuplicateMark>> marks;
};

// Finds the duplicate groups among the rows in the order given, as the window's report finds them among the rows it
// lists, then orders the rows by train number, each keeping its mark.
StationRows station_rows(std::vector<SheetRow> rows);
// The same with the rows' marks already found, one per row in the order given.
StationRows station_rows(std::vector<SheetRow> rows, std::vector<std::optional<DuplicateMark>> marks);

// Writes "{entry_text}_列车信息.xlsx" from station_rows(rows) and after it "{entry_text}_信息.txt" (info_text and one
// line break) into directory. Gives nothing on success, or the failure's description; a file finished before a
// failure stays written.
std::optional<std::string> export_schedule(const QString& directory, const QString& entry_text,
                                           std::vector<SheetRow> rows, const QString& info_text);
std::optional<std::string> export_schedule(const QString& directory, const QString& entry_text, const StationRows& rows,
                                           const QString& info_text);

// The export's rows as the window reads them off a freshly filled view: page order, six texts each.
std::vector<SheetRow> sheet_rows(const std::vector<TrainRecord>& records);

// Why the entry's text cannot begin a file name in the chosen folder (a path character, "." or "..", a control
// character), or nothing when it can.
std::optional<QString> refusal_reason(const QString& entry_text);

// file_name inside directory, whatever characters the name starts with.
QString path_in(const QString& directory, const QString& file_name);

// The error box's message for a failed export.
QString export_failure_message(const std::string& description);

// Runs an export and gives its failure; running out of memory, or any other exception, fails this export, not the
// program.
template <typename Export> std::optional<std::string> guarded_export(Export&& run)
{
    try {
        return run();
    } catch (const std::exception& e) {
        return e.what();
    }
}

} // namespace ostrel
