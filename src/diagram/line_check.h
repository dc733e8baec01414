// SPDX-License-Identifier: MIT
#pragma once

#include "diagram/diagram.h"

#include <QString>
#include <cstddef>
#include <optional>

namespace ostrel::diagram {

// Far more stations than any line a diagram can show, so that a line file that is all station names costs a bounded
// time and memory to refuse rather than to draw.
inline constexpr std::size_t kMostLineStations = 5000;

// Why the line cannot be drawn, in Chinese: fewer than two stations or more than kMostLineStations, a station without
// a name or given twice, or kilometres that neither rise nor fall strictly along it (stations without km are
// skipped). Nothing when it can.
std::optional<QString> line_problem(const Line& line);

} // namespace ostrel::diagram
