// SPDX-License-Identifier: MIT
#include "model/text_order.h"

namespace ostrel {

int compare_code_points(std::string_view a, std::string_view b)
{
    // std::string_view compares as unsigned char, which is code-point order for UTF-8.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

namespace {

// Lifts surrogates above U+E000..U+FFFF so that UTF-16 units compare in code-point order.
char16_t code_point_rank(char16_t unit)
{
    if (unit >= 0xD800 && unit < 0xE000)
        return static_cast<char16_t>(unit + 0x2000);
    if (unit >= 0xE000)
        return static_cast<char16_t>(unit - 0x800);
    return unit;
}

} // namespace

int compare_code_points(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return code_point_rank(x) < code_point_rank(y) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace ostrel
