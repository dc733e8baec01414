// SPDX-License-Identifier: MIT
#pragma once

#include "diagram/diagram.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace ostrel::diagram {

// A line file is read whole, so no larger one is read at all. Reading holds the bytes and their text; a JSON file
// also Qt's tree of it, about ten times the file in all (315 MB at the peak for a 30 MB line library).
inline constexpr std::int64_t kMaxLineFileBytes = 32 << 20;

// The line a file holds, told apart by its bytes:
// - JSON (a qETRC or pyETRC diagram, .json or line library): `line` and every entry of `lines`, or a list of lines;
//   each {name, stations: [{zhanming, licheng}]}. `line_name` picks one of several. The licheng of a diagram whose
//   config names an ordinate ruler are order numbers, not km, and are not taken.
// - qETRC's line CSV, headed 站名,里程,…: name and km from the first two columns.
// - Otherwise UTF-8 text, one station a line, optionally followed by a tab or comma and km.
// Nothing, with the reason in Chinese in `error`, for a file that cannot be used: too large, a byte-order mark, not
// UTF-8, unreadable JSON, no line or an unknown line name, or a line line_problem refuses.
std::optional<Line> read_line_file(const QString& path, const std::string& line_name, QString& error);

// The same from the file's bytes; `label` names the file in messages.
std::optional<Line> parse_line_file(const QByteArray& bytes, const std::string& line_name, const QString& label,
                                    QString& error);

} // namespace ostrel::diagram
