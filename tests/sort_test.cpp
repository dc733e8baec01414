// SPDX-License-Identifier: MIT
#include "support/window_fixture.h"

#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

using namespace ostrel;
using ostrel::testing::WindowFixture;

namespace {

TrainRecord train(const char* no, const char* start = "甲", const char* arrival = "08:00")
{
    return TrainRecord{no, "过路车", start, "乙", arrival, "08:05"};
}

void click_heading(WindowFixture& f, int column)
{
    QHeaderView* header = f.window->tree->header();
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

} // namespace

TEST(Sorting, EachClickOnAHeadingFlipsItsDirection)
{
    WindowFixture f;
    f.window->display_schedule_data({train("G9"), train("G10"), train("D1"), train("")});
    const QStringList ascending = {"", "D1", "G10", "G9"};
    const QStringList descending = {"G9", "G10", "D1", ""};

    click_heading(f, 0);
    EXPECT_EQ(f.column(0), ascending);
    EXPECT_EQ(f.window->tree->header()->sortIndicatorSection(), 0);
    EXPECT_EQ(f.window->tree->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    click_heading(f, 0);
    EXPECT_EQ(f.column(0), descending);
    EXPECT_EQ(f.window->tree->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    click_heading(f, 0);
    EXPECT_EQ(f.column(0), ascending);

    // Whole rows move together, and the headings keep their texts.
    EXPECT_EQ(f.row(1), (QStringList{"D1", "过路车", "甲", "乙", "08:00", "08:05"}));
    EXPECT_EQ(f.window->tree->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("车次"));
}

TEST(Sorting, ColumnsKeepTheirOwnDirectionsAcrossQueries)
{
    WindowFixture f;
    f.window->display_schedule_data({train("B", "乙", "09:00"), train("A", "甲", "10:00")});
    click_heading(f, 0); // train numbers: next click descends
    click_heading(f, 4); // another column starts ascending whatever the first one's state
    EXPECT_EQ(f.column(4), (QStringList{"09:00", "10:00"}));

    f.window->display_schedule_data({train("A"), train("C"), train("B")});
    EXPECT_EQ(f.column(0), (QStringList{"A", "C", "B"})); // a query lists in page order
    click_heading(f, 0);
    EXPECT_EQ(f.column(0), (QStringList{"C", "B", "A"}));
}

TEST(Sorting, EqualTextsKeepInsertionOrderAscendingAndReverseItDescending)
{
    WindowFixture f;
    f.window->display_schedule_data({train("K1", "甲"), train("K2", "乙"), train("K3", "甲"), train("K4", "甲")});
    click_heading(f, 2);
    // 乙 (U+4E59) comes before 甲 (U+7532).
    EXPECT_EQ(f.column(0), (QStringList{"K2", "K1", "K3", "K4"}));
    click_heading(f, 2);
    EXPECT_EQ(f.column(0), (QStringList{"K4", "K3", "K1", "K2"}));
}

TEST(Sorting, OrdersByCodePointBeyondTheBasicPlane)
{
    WindowFixture f;
    // U+1F684 is above U+FF21 as a code point, though its UTF-16 surrogates sort below it.
    f.window->display_schedule_data({train("\xF0\x9F\x9A\x84"), train("\xEF\xBC\xA1"), train("Z")});
    click_heading(f, 0);
    EXPECT_EQ(f.column(0),
              (QStringList{"Z", QString::fromUtf8("\xEF\xBC\xA1"), QString::fromUtf8("\xF0\x9F\x9A\x84")}));
}

TEST(Sorting, AnEmptyViewStillFlipsTheDirection)
{
    WindowFixture f;
    click_heading(f, 1);
    EXPECT_EQ(f.window->tree->listed_count(), 0);
    f.window->display_schedule_data(
        {TrainRecord{"K1", "始发车", "", "", "", ""}, TrainRecord{"K2", "过路车", "", "", "", ""}});
    click_heading(f, 1);
    EXPECT_EQ(f.column(1), (QStringList{"过路车", "始发车"}));
}
