// SPDX-License-Identifier: MIT
#pragma once

#include "diagram/diagram.h"

#include <QString>
#include <optional>

namespace ostrel::diagram {

// Why the line cannot be drawn, in Chinese: fewer than two stations, a station without a name or given twice, or
// kilometres that neither rise nor fall strictly along it (stations without km are skipped). Nothing when it can.
std::optional<QString> line_problem(const Line& line);

} // namespace ostrel::diagram
