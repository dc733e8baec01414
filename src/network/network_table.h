// SPDX-License-Identifier: MIT
#pragma once

#include "network/network_comparison.h"
#include "network/network_report.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

// The changed trains as a table of texts: the same columns on the command line, in the workbook and in the window.
enum NetworkColumn {
    kNetworkKindColumn,
    kNetworkTrainColumn,
    kNetworkEarlierTrainColumn,
    kNetworkStartColumn,
    kNetworkEndColumn,
    kNetworkEarlierStartColumn,
    kNetworkEarlierEndColumn,
    kNetworkDetailsColumn,
    kNetworkStationsColumn,
    kNetworkColumnCount
};

using TextRow = std::vector<std::string>;

// 类别, 车次, 原车次, 始发站, 终到站, 原始发站, 原终到站, 变化, 车站数.
const TextRow& network_headings();
TextRow network_row(const TrainDifference& difference);

// 站名, then each change and 不变, as whole numbers.
TextRow station_tally_headings();
TextRow station_tally_row(const StationTally& station);

// Two columns, 项目 and 内容: the two sweeps, the stations compared and each one left out with why, and the rules.
TextRow notes_headings();
std::vector<TextRow> notes_rows(const NetworkReport& report);

// A light fill for rows of the change, the hue the changes window gives it, dark enough to show when printed.
std::uint32_t network_change_fill(NetworkChange change);

} // namespace ostrel
