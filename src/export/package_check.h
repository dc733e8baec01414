// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// Reads every part of a written workbook back, its CRC-32 confirmed by minizip, and checks that each XML part is well
// formed. libxlsxwriter 1.1.4 does not check its writes to its scratch files, so a full disk or a file-size limit can
// leave a part cut short, or without a run of its bytes, behind a reported success and a matching checksum; such a
// workbook must never replace a good one. Gives nothing when whole, else the failure's description naming file_name.
std::optional<std::string> check_workbook_package(const QString& path, const QString& file_name);

// Whether xml is well-formed XML 1.0, as the check above tells it for each XML part.
bool well_formed_xml(std::string_view xml);

} // namespace ostrel
