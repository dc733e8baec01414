// SPDX-License-Identifier: MIT
#pragma once

#include "duplicates/duplicate_report.h"
#include "model/train_record.h"

#include <QString>
#include <cstddef>
#include <vector>

namespace ostrel {

// How many trains a read listed, by type.
struct TrainCounts {
    std::size_t total = 0;
    std::size_t starting = 0;
    std::size_t ending = 0;
    std::size_t passing = 0;

    bool operator==(const TrainCounts&) const = default;
};
TrainCounts count_trains(const std::vector<TrainRecord>& records);

// The duplicate report as the information box holds it and the text file stores it: every message, each ending
// with a line break.
QString duplicate_report_text(const std::vector<TrainRecord>& records, std::size_t* message_count = nullptr);
// The same from groups already found, for a caller that also needs the groups' rows.
QString duplicate_report_text(const std::vector<DuplicateGroup>& groups);

} // namespace ostrel
