// SPDX-License-Identifier: MIT
#pragma once

#include "network/network_report.h"

#include <QString>
#include <optional>
#include <string>

namespace ostrel {

// Writes "全网变化_EARLIER_LATER.xlsx" into directory: the sheets 车次变化 (a row per changed train, tinted by its
// first change), 车站汇总 (a row per station, the most changes first) and 说明, each with a frozen heading and a
// filter. Complete or not at all, as the main export. Gives nothing on success, or the failure's description; a
// sweep's name that cannot be part of a file name is refused.
std::optional<std::string> export_network_changes(const QString& directory, const NetworkReport& report);

} // namespace ostrel
