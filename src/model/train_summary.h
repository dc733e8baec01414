// SPDX-License-Identifier: MIT
#pragma once

#include "model/train_record.h"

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

} // namespace ostrel
