// SPDX-License-Identifier: MIT
#pragma once

#include "model/station_call.h"

#include <string>
#include <vector>

namespace ostrel {

// One station of a sweep: read, or why not ("读取失败：…", "未读").
struct StationOutcome {
    std::string station;
    bool read = false;
    std::string why_not;
};

struct LeftOutStation {
    std::string station;
    std::string reason; // "后一轮读取失败：…", "前一轮未读", "只在前一轮中", both sweeps' when both fail it

    bool operator==(const LeftOutStation&) const = default;
};

// Which stations two sweeps are compared over: those both read, each in code-point order.
struct StationCoverage {
    std::vector<std::string> compared;
    std::vector<LeftOutStation> left_out;
};

StationCoverage station_coverage(const std::vector<StationOutcome>& earlier, const std::vector<StationOutcome>& later);

// The calls at the compared stations only: a train is compared over the stations both sweeps saw, so a station one
// sweep could not read changes no train.
std::vector<StationCall> calls_at(std::vector<StationCall> calls, const std::vector<std::string>& compared);

} // namespace ostrel
