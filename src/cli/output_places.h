// SPDX-License-Identifier: MIT
#pragma once

#include "cli/options.h"

#include <QString>
#include <optional>

namespace ostrel::cli {

// Makes the output folder if need be and checks that every place the run writes to takes a file, before the first
// request: a run of many stations must not learn only at its end that its combined workbook has nowhere to go.
// Gives the reason when a place does not.
std::optional<QString> output_place_problem(const Options& options);

} // namespace ostrel::cli
