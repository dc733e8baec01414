// SPDX-License-Identifier: MIT
#pragma once

#include <QStringView>
#include <string_view>

namespace ostrel {

// Every comparison of user-visible text goes through here: order by Unicode code point,
// which is byte order on UTF-8. QString's own compare is UTF-16 order and puts characters
// beyond U+FFFF before U+E000..U+FFFF.
int compare_code_points(std::string_view a, std::string_view b);
int compare_code_points(QStringView a, QStringView b);

inline bool code_point_less(std::string_view a, std::string_view b)
{
    return compare_code_points(a, b) < 0;
}
inline bool code_point_less(QStringView a, QStringView b)
{
    return compare_code_points(a, b) < 0;
}

} // namespace ostrel
