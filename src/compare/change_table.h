// SPDX-License-Identifier: MIT
#pragma once

#include "compare/schedule_comparison.h"

#include <string>
#include <vector>

namespace ostrel {

// The changes as a table of texts: the same columns on the command line, in the workbook and in the window.
// Category first, the train number second, the earlier number of a renumbered train in a column of its own.
enum ChangeColumn {
    kKindColumn,
    kTrainColumn,
    kEarlierTrainColumn,
    kEarlierStartColumn,
    kEarlierEndColumn,
    kEarlierArrivalColumn,
    kEarlierDepartureColumn,
    kStartColumn,
    kEndColumn,
    kArrivalColumn,
    kDepartureColumn,
    kShiftColumn,
    kChangeColumnCount
};

using ChangeRow = std::vector<std::string>;

const ChangeRow& change_headings();
ChangeRow change_row(const TrainChange& change);

} // namespace ostrel
