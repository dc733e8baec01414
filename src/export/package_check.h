// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace ostrel {

// Reads every part of a written workbook back and parses each XML part strictly. libxlsxwriter 1.1.4 does not check
// its writes to its scratch files, so a full disk or a file-size limit can leave a truncated part behind a reported
// success; such a workbook must never replace a good one. Gives nothing when whole, else the failure's description
// naming file_name.
std::optional<std::string> check_workbook_package(const QString& path, const QString& file_name);

} // namespace ostrel
