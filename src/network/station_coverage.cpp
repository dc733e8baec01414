// SPDX-License-Identifier: MIT
#include "network/station_coverage.h"

#include "model/text_order.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace ostrel {

namespace {

struct Both {
    const StationOutcome* earlier = nullptr;
    const StationOutcome* later = nullptr;
};

struct CodePointLess {
    bool operator()(const std::string& a, const std::string& b) const { return code_point_less(a, b); }
};

std::string side_reason(const char* side, const StationOutcome* outcome)
{
    if (!outcome)
        return {};
    return outcome->read ? std::string() : side + outcome->why_not;
}

std::string reason_of(const Both& both)
{
    if (!both.later)
        return "只在前一轮中";
    if (!both.earlier)
        return "只在后一轮中";
    const std::string earlier = side_reason("前一轮", both.earlier);
    const std::string later = side_reason("后一轮", both.later);
    return earlier.empty() ? later : later.empty() ? earlier : earlier + "；" + later;
}

} // namespace

StationCoverage station_coverage(const std::vector<StationOutcome>& earlier, const std::vector<StationOutcome>& later)
{
    std::map<std::string, Both, CodePointLess> stations;
    for (const StationOutcome& outcome : earlier)
        stations[outcome.station].earlier = &outcome;
    for (const StationOutcome& outcome : later)
        stations[outcome.station].later = &outcome;
    StationCoverage coverage;
    for (const auto& [station, both] : stations) {
        if (both.earlier && both.later && both.earlier->read && both.later->read)
            coverage.compared.push_back(station);
        else
            coverage.left_out.push_back({station, reason_of(both)});
    }
    return coverage;
}

std::vector<StationCall> calls_at(std::vector<StationCall> calls, const std::vector<std::string>& compared)
{
    const std::unordered_set<std::string> kept(compared.begin(), compared.end());
    std::erase_if(calls, [&](const StationCall& call) { return !kept.contains(call.station); });
    return calls;
}

} // namespace ostrel
