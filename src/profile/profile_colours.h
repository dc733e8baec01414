// SPDX-License-Identifier: MIT
#pragma once

#include "profile/station_profile.h"

#include <array>
#include <cstdint>

namespace ostrel {

// Okabe and Ito's palette, whose colours stay apart for the common kinds of colour blindness; neighbours in a stack
// differ in lightness too, so the columns also read in grey. 0xRRGGBB, for the window and the workbook alike.
inline constexpr std::array<std::uint32_t, kTrainClassCount> kClassColours = {
    0xD55E00, // G: vermillion
    0x0072B2, // D: blue
    0xF0E442, // C: yellow
    0x009E73, // Z/T/K: bluish green
    0xCC79A7, // other: reddish purple
};
inline constexpr std::array<std::uint32_t, kCallKindCount> kKindColours = {
    0x0072B2, // starting: blue
    0xE69F00, // ending: orange
    0x56B4E9, // passing: sky blue
};

} // namespace ostrel
