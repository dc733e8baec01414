// SPDX-License-Identifier: MIT
#pragma once

#include "cli/options.h"

#include <QCommandLineParser>
#include <QString>
#include <optional>

namespace ostrel::cli {

// Takes `--train NUMBER` or `--between FROM TO` (each with an optional `--sweep NAME`) into `options`. A usage
// error's reason when misused, an empty one when the line asks a route question, nothing when it asks none.
std::optional<QString> take_route_options(const QCommandLineParser& parser, Options& options);

// --train: the route as tab-separated lines, heading first. --between: the trains from one station to the other.
// From the named sweep, else the latest finished one. The exit status: 0 when answered, 1 when the archive, the
// sweep, the number or a station is not there.
int run_route_question(const Options& options);

} // namespace ostrel::cli
