// SPDX-License-Identifier: MIT
#include "model/text_order.h"

#include <QString>
#include <gtest/gtest.h>

using ostrel::compare_code_points;

// Checks that compare_code_points gives the same order for UTF-8 and UTF-16 text, with each pair
// tried both ways round. The result must be exactly -1, 0 or 1, since the swapped call is compared
// with the negated value.
TEST(TextOrder, OrdersByCodePointInUtf8AndUtf16Alike)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Plain UTF-16 unit order fails the two escaped pairs: U+1F684 starts with the surrogate D83D,
    // which is below FF21.
    const Case cases[] = {
        {"G10", "G9", -1},
        {"", "A", -1},
        {"abc", "abc", 0},
        {"ab", "abc", -1},
        {"\xEF\xBC\xA1", "\xF0\x9F\x9A\x84", -1}, // U+FF21 before U+1F684
        {"\xEE\x80\x80", "\xF0\x90\x80\x80", -1}, // U+E000 before U+10000
        {"Z", "a", -1},
        {"北京", "北京南", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compare_code_points(std::string_view(c.a), std::string_view(c.b)), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(compare_code_points(std::string_view(c.b), std::string_view(c.a)), -c.expected);
        const QString qa = QString::fromUtf8(c.a);
        const QString qb = QString::fromUtf8(c.b);
        EXPECT_EQ(compare_code_points(QStringView(qa), QStringView(qb)), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(compare_code_points(QStringView(qb), QStringView(qa)), -c.expected);
    }
}
