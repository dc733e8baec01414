// SPDX-License-Identifier: MIT
#pragma once

#include "export/part_files.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <xlsxwriter.h>

namespace ostrel {

class ReplacingFile;

// A libxlsxwriter failure as the user reads it: the system's reason when the library failed on a file (errno holds
// it: the library keeps only its own code), else the library's text, naming the file.
std::optional<std::string> workbook_failure(lxw_error error, int os_error, const ReplacingFile& file);

// Closes `book`, which libxlsxwriter writes and packs then into the file's temporary path, and checks the package
// there as the parts' store needs (`watch` made before the book). Nothing when the package is whole.
std::optional<std::string> close_and_check(lxw_workbook* book, const ReplacingFile& file, const PartWatch& watch);

// Fills a workbook of any content (charts, formats) and writes it as every other workbook is written: under a
// temporary name, read back whole, then renamed over the old file. `fill` gives nothing or the failure's
// description; so does this.
using WorkbookFill = std::function<std::optional<std::string>(lxw_workbook* book)>;
std::optional<std::string> write_filled_workbook(const QString& target_path, const WorkbookFill& fill);

} // namespace ostrel
