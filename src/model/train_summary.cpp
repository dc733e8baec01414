// SPDX-License-Identifier: MIT
#include "model/train_summary.h"

#include <algorithm>

namespace ostrel {

TrainCounts count_trains(const std::vector<TrainRecord>& records)
{
    const auto count = [&records](std::string_view type) {
        return static_cast<std::size_t>(std::count_if(records.begin(), records.end(),
                                                      [type](const TrainRecord& r) { return r.train_type == type; }));
    };
    return {records.size(), count(kStartingTrain), count(kEndingTrain), count(kPassingTrain)};
}

} // namespace ostrel
