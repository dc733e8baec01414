// SPDX-License-Identifier: MIT
#pragma once

#include "model/train_record.h"

#include <string>

namespace ostrel {

// One train's call at one station, as that station's page lists it: what a set of station reads holds about every
// train's run, and what routes are rebuilt from.
struct StationCall {
    std::string station; // the station read, as typed (UTF-8)
    TrainRecord record;

    bool operator==(const StationCall&) const = default;
};

} // namespace ostrel
