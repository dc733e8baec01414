// SPDX-License-Identifier: MIT
#pragma once

#include "profile/station_profile.h"

#include <string>
#include <vector>

namespace ostrel {

// One line of the figures beside the chart: what it is about, and what it says.
struct ProfileFigure {
    std::string label;
    std::string text;

    bool operator==(const ProfileFigure&) const = default;
};

// "06:05".
std::string clock_text(int minute);
// "08时".
std::string hour_text(int hour);
// "3小时25分", "45分".
std::string duration_text(int minutes);

// The figures as the window shows them and the workbook writes them: each class's first and last train, the busiest
// hour, the longest gap, and the trains counted in no hour, when there are any.
std::vector<ProfileFigure> profile_figures(const StationProfile& profile);

} // namespace ostrel
