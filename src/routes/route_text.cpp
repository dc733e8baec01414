// SPDX-License-Identifier: MIT
#include "routes/route_text.h"

namespace ostrel {

std::string day_text(int day)
{
    return day == 0 ? "0" : (day > 0 ? "+" : "") + std::to_string(day);
}

std::string dwell_text(std::optional<int> minutes)
{
    return minutes ? std::to_string(*minutes) + "分钟" : std::string(kNoTime);
}

} // namespace ostrel
