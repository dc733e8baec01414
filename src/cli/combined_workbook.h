// SPDX-License-Identifier: MIT
#pragma once

#include "export/exporter.h"
#include "model/train_summary.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::cli {

// A station's sheet of the combined workbook, and its row of the summary.
struct CombinedStation {
    QString station;
    StationRows rows;
    TrainCounts counts;
    std::size_t duplicate_messages = 0;
    std::vector<std::string> changes_row; // with --changes
};

// The combined workbook: "汇总" first, "变化" when `with_changes`, then a sheet per station under Excel's rules for
// names. The message for the user when it cannot be written.
std::optional<QString> write_combined_workbook(const QString& path, const std::vector<CombinedStation>& stations,
                                               bool with_changes);

} // namespace ostrel::cli
