// SPDX-License-Identifier: MIT
#include "routes/route_text.h"

#include <cstdio>

namespace ostrel {

std::string day_text(int day)
{
    return day == 0 ? "0" : (day > 0 ? "+" : "") + std::to_string(day);
}

std::string dwell_text(std::optional<int> minutes)
{
    return minutes ? std::to_string(*minutes) + "分钟" : std::string(kNoTime);
}

std::string route_duration_text(int minutes)
{
    if (minutes < 60)
        return std::to_string(minutes) + "分";
    char text[24];
    std::snprintf(text, sizeof text, "%d小时%02d分", minutes / 60, minutes % 60);
    return text;
}

} // namespace ostrel
