// SPDX-License-Identifier: MIT
#pragma once

#include "model/station_call.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

enum class Endpoint { Start, End };

struct AgreedEndpoint {
    std::string station;               // empty when no page names one
    std::vector<std::string> problems; // one per other name, as "G123：始发站在北京西与天津的页面上不同"
};

// The start (or end) station most of one train's pages name; a tie goes to a name whose own station's page is among
// them, then to code-point order. `label` is the number the problems name.
AgreedEndpoint agreed_endpoint(std::string_view label, std::span<const StationCall* const> calls, Endpoint which);

} // namespace ostrel
