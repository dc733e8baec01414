// SPDX-License-Identifier: MIT
#include "routes/route_text.h"

namespace ostrel {

std::string day_text(int day)
{
    if (day == 0)
        return "0";
    // Appended rather than "+" + text, on which MinGW's g++ 12 warns of an overlap that cannot happen.
    std::string text = day > 0 ? "+" : "";
    text += std::to_string(day);
    return text;
}

std::string dwell_text(std::optional<int> minutes)
{
    return minutes ? std::to_string(*minutes) + "分钟" : std::string(kNoTime);
}

} // namespace ostrel
