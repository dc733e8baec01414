// SPDX-License-Identifier: MIT
#pragma once

#include "cli/options.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace ostrel::cli {

// Checks `--compare EARLIER LATER`: exactly two sides and none of the options that read stations. Gives a usage
// error's reason, or nothing when the line can run.
std::optional<QString> compare_usage_error(const QStringList& sides, bool station_options_given);

// Compares the two sides (each a workbook path), prints the changes as tab-separated lines on standard output and,
// when options name an output folder, writes the changes workbook there. Gives the exit status: 0 when compared,
// 1 when a side cannot be read or the workbook cannot be written.
int run_compare(const Options& options);

// The station a workbook's file name stands for: "北京" for "北京_列车信息.xlsx", else the name without ".xlsx".
QString station_of_workbook(const QString& path);

} // namespace ostrel::cli
