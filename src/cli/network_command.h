// SPDX-License-Identifier: MIT
#pragma once

#include "cli/options.h"

#include <QStringList>
#include <optional>

namespace ostrel::cli {

// Checks `--network-changes [EARLIER LATER]`: no sweep's name or two, and none of the options that read stations or
// list the archive. Gives a usage error's reason, or nothing when the line can run.
std::optional<QString> network_changes_usage_error(const QStringList& sweeps, bool other_work_given);

// Compares two finished sweeps (options.stations: their names, or none for the latest two), prints a line per
// changed train, tab-separated under a heading, the stations compared and left out and the counts on standard
// error, and writes the workbook into the output folder when one is named. Gives the exit status: 0 when compared,
// 1 when a sweep is missing or unfinished, the archive cannot be read or the workbook cannot be written.
int run_network_changes(const Options& options);

} // namespace ostrel::cli
