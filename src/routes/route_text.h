// SPDX-License-Identifier: MIT
#pragma once

#include "routes/route.h"

#include <optional>
#include <string>

namespace ostrel {

// How a route's figures are written, alike in the CLI and the window (a run's length as profile_figures.h writes
// durations).
// "0", "+1", "+2".
std::string day_text(int day);
// "5分钟"; "----" where the train does not stop (its start and its end).
std::string dwell_text(std::optional<int> minutes);

} // namespace ostrel
