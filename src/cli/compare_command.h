// SPDX-License-Identifier: MIT
#pragma once

#include "cli/options.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::cli {

// A side "archive:12" is the stored read 12, as --history lists it.
inline const QString kStoredReadPrefix = QStringLiteral("archive:");

// The stored read a side names; nothing for a workbook's path, or for "archive:" without a read's number.
std::optional<qint64> stored_read_id(const QString& side);

// Checks `--compare EARLIER LATER`: exactly two sides, each "archive:" followed by a number, and none of the
// options that read stations or list the archive. Gives a usage error's reason, or nothing when the line can run.
std::optional<QString> compare_usage_error(const QStringList& sides, bool other_work_given);

// Compares the two sides (each a workbook path or a stored read), prints the changes as tab-separated lines on standard
// output and, when options name an output folder, writes the changes workbook there, named after the later side's
// station. Gives the exit status: 0 when compared, 1 when a side cannot be read or the workbook cannot be written.
int run_compare(const Options& options);

// A table's row as one line of tab-separated cells; a tab or line break inside a cell becomes a space.
QString tsv_line(const std::vector<std::string>& row);

// The station a workbook's file name stands for: "北京" for "北京_列车信息.xlsx", else the name without ".xlsx".
QString station_of_workbook(const QString& path);

} // namespace ostrel::cli
