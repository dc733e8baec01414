// SPDX-License-Identifier: MIT
#pragma once

#include "cli/options.h"

#include <QCommandLineParser>
#include <QString>
#include <optional>

namespace ostrel::cli {

// Takes `--diagram (FROM TO | STATION…  | --line FILE [--line-name NAME]) [--sweep NAME] [--name 线名] [-o DIR]`
// into `options`. A usage error's reason when misused, an empty one when the line asks for a diagram, nothing when
// it does not.
std::optional<QString> take_diagram_options(const QCommandLineParser& parser, Options& options);

// --diagram: the line's 运行图 from the sweep (as --train chooses it) as "线名.pyetgr", then "线名_运行图.pdf" and
// "线名_运行图.svg" in the output folder; the line, its placement and what was left out on standard error. The
// exit status: 0 when all three are written, 1 when the archive, the sweep or a station is not there, the line file
// cannot be used, the name cannot be a file name or a file cannot be written.
int run_diagram(const Options& options);

} // namespace ostrel::cli
