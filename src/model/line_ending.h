// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace ostrel {

// Line ending of text files written for the user, the platform's own so that every editor shows the lines.
#ifdef _WIN32
inline constexpr std::string_view kLineEnding = "\r\n";
#else
inline constexpr std::string_view kLineEnding = "\n";
#endif

} // namespace ostrel
