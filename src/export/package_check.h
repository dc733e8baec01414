// SPDX-License-Identifier: MIT
#pragma once

#include "export/part_files.h"

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// Reads every part of a written workbook back, its CRC-32 confirmed by minizip, and checks that XML parts are well
// formed. libxlsxwriter 1.1.4 does not check its writes to its scratch files, so a full disk or a file-size limit can
// leave a part cut short, or without a run of its bytes, behind a reported success and a matching checksum; such a
// workbook must never replace a good one. With those scratch files every XML part is parsed. With parts held in
// memory (part_files.h) none can be cut short, and only the parts that may carry a text given to the writer are
// parsed (shared strings, notes, sheet names, charts): the rest, the sheets above all, hold only the library's own
// texts and the numbers it formats. Gives nothing when whole, else the failure's description naming file_name.
std::optional<std::string> check_workbook_package(const QString& path, const QString& file_name,
                                                  PartStore store = PartStore::scratch_files);

// Whether xml is well-formed XML 1.0, as the check above tells it for each XML part.
bool well_formed_xml(std::string_view xml);

} // namespace ostrel
