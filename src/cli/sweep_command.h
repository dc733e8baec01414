// SPDX-License-Identifier: MIT
#pragma once

#include "cli/options.h"

#include <QString>

namespace ostrel::cli {

// --sweep: starts the sweep or resumes it, holding it against a second process for the whole run. The exit status.
int run_sweep(const Options& options, const QString& source_url, int argc, char** argv);

// --sweeps: every sweep in the archive, tab-separated under a heading line, in the order started.
int print_sweeps(const Options& options);

} // namespace ostrel::cli
