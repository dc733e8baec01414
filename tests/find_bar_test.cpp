// SPDX-License-Identifier: MIT
#include "support/window_fixture.h"
#include "window/find_bar.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ostrel;
using ostrel::testing::ActiveWindowFixture;
using ostrel::testing::WindowFixture;

namespace {

// Drives the find bar with key presses, input method commits and clicks in a window filled with
// five trains, then compares the rows left visible and the text of the summary label. Ctrl+F opens
// the bar, and its text field and type toggles together decide which rows stay shown. Filtering
// only hides rows, so counts and columns read from the whole table still cover all five. The last
// two tests leave the bar aside and check the window's sort arrow and scroll bars. Each test
// builds its own window, so no filter carries over.
TrainRecord train(const char* no, const char* type, const char* start, const char* end)
{
    return TrainRecord{no, type, start, end, "08:00", "08:05"};
}

// Chosen so that the filters overlap: "g1" is found in G101, G1 and the lower-case g12, and 北京
// also inside 北京南. One train starts here, one ends and three pass, which kAllCounted repeats;
// change both together.
const std::vector<TrainRecord> kStation = {
    train("G101", "始发车", "北京南", "上海虹桥"), train("D5", "过路车", "天津", "上海"),
    train("G1", "终到车", "上海虹桥", "北京南"),   train("K1461", "过路车", "上海", "天津"),
    train("g12", "过路车", "南京", "北京"),
};

struct ActiveWindow : ActiveWindowFixture {
    ActiveWindow() : ActiveWindowFixture(kStation) {}

    QStringList shown_numbers() const
    {
        QStringList numbers;
        for (const QStringList& row : window->tree->shown_rows())
            numbers.append(row[0]);
        return numbers;
    }
    QString summary() const { return root->findChild<QLabel*>(QStringLiteral("summary_label"))->text(); }
    FindBar* bar() const { return window->find_bar; }
    // Latin text as key presses; Chinese as an input method commits it.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            // QTest::keyClick takes a char, so only ASCII can go in as keys. Other characters are
            // sent as one commit each, so the filter sees the text grow character by character in
            // both cases.
            if (c.unicode() < 128) {
                QTest::keyClick(bar()->field, char(c.unicode()));
                continue;
            }
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QCoreApplication::sendEvent(bar()->field, &commit);
        }
    }
    // Opens the bar with the shortcut sent to the table, then types. With an empty text it only
    // opens the bar.
    void find(const QString& text)
    {
        QTest::keyClick(window->tree, Qt::Key_F, Qt::ControlModifier);
        type(text);
    }
};

const QString kAllCounted = QStringLiteral("共5趟：始发1，终到1，过路3");

} // namespace

TEST(FindBar, HiddenUntilCtrlFThenNarrowsByAnyCellIgnoringLatinCase)
{
    ActiveWindow f;
    EXPECT_FALSE(f.bar()->isVisible());
    EXPECT_EQ(f.summary(), kAllCounted);

    // The focus starts in another input field, to show that the shortcut works from there and
    // moves the focus into the bar.
    f.window->entry_station->setFocus();
    QTest::keyClick(f.window->entry_station, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(f.bar()->isVisible());
    EXPECT_TRUE(f.bar()->field->hasFocus());
    for (QCheckBox* toggle : f.bar()->type_toggles)
        EXPECT_TRUE(toggle->isChecked());
    // Directly under the table.
    EXPECT_EQ(f.bar()->parentWidget(), f.window->tree->parentWidget());
    // geometry() is relative to the parent widget, so this comparison means something only because
    // both were just found to share one.
    EXPECT_GE(f.bar()->geometry().top(), f.window->tree->geometry().bottom());

    struct Case {
        const char* query;
        QStringList shown;
    };
    const Case cases[] = {
        {"g1", {"G101", "G1", "g12"}}, // train numbers, either case
        {"G1", {"G101", "G1", "g12"}},
        {"1461", {"K1461"}},
        {"北京南", {"G101", "G1"}}, // start or end station
        {"上海", {"G101", "D5", "G1", "K1461"}},
        {"过路", {"D5", "K1461", "g12"}}, // the type column is a cell too
        {"08:05", {"G101", "D5", "G1", "K1461", "g12"}},
        {"无此站", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // Typing adds to what the field holds, so the query of the previous case must go first.
        f.bar()->field->clear();
        f.type(QString::fromUtf8(c.query));
        EXPECT_EQ(f.shown_numbers(), c.shown);
        EXPECT_EQ(f.window->tree->listed_count(), 5); // hidden, never removed
        // The 显示 part appears only when rows are hidden: "g1" gives 显示3/ before the full count,
        // while "08:05" matches all five and gives the count alone.
        const QString expected =
            c.shown.size() == 5 ? kAllCounted : QStringLiteral("显示%1/").arg(c.shown.size()) + kAllCounted;
        EXPECT_EQ(f.summary(), expected);
    }
}

TEST(FindBar, TypeTogglesNarrowTogetherWithTheText)
{
    ActiveWindow f;
    f.find(QString());
    // The toggles are in the order 始发, 终到, 过路; the other tests here pick them by these indexes.
    QCheckBox* passing = f.bar()->type_toggles[2];
    EXPECT_EQ(passing->text(), QStringLiteral("过路车"));
    EXPECT_EQ(f.bar()->type_toggles[0]->text(), QStringLiteral("始发车"));
    EXPECT_EQ(f.bar()->type_toggles[1]->text(), QStringLiteral("终到车"));

    QTest::mouseClick(passing, Qt::LeftButton);
    EXPECT_EQ(f.shown_numbers(), (QStringList{"G101", "G1"}));
    EXPECT_EQ(f.summary(), QStringLiteral("显示2/") + kAllCounted);
    // g12 matches this text but is a passing train, so it stays hidden: a row must satisfy both
    // the text and the toggles.
    f.type(QStringLiteral("g1"));
    EXPECT_EQ(f.shown_numbers(), (QStringList{"G101", "G1"}));
    QTest::mouseClick(f.bar()->type_toggles[0], Qt::LeftButton);
    EXPECT_EQ(f.shown_numbers(), (QStringList{"G1"}));
    QTest::mouseClick(f.bar()->type_toggles[1], Qt::LeftButton);
    // With no type checked nothing is shown, though G1 still matches the text; having all toggles
    // off does not mean "no filter".
    EXPECT_EQ(f.shown_numbers(), QStringList());
    EXPECT_EQ(f.summary(), QStringLiteral("显示0/") + kAllCounted);
}

TEST(FindBar, EscAndTheCloseButtonShowEveryRowAgain)
{
    for (const bool by_escape : {true, false}) {
        SCOPED_TRACE(by_escape ? "Esc" : "close button");
        ActiveWindow f;
        f.find(QStringLiteral("北京南"));
        // The text alone leaves G101 and G1, and this toggle removes G101. Both halves of the
        // filter are therefore in use when the bar closes, and both have to be undone.
        QTest::mouseClick(f.bar()->type_toggles[0], Qt::LeftButton);
        ASSERT_EQ(f.shown_numbers(), (QStringList{"G1"}));
        if (by_escape)
            QTest::keyClick(f.bar()->field, Qt::Key_Escape);
        else
            QTest::mouseClick(f.bar()->close_button, Qt::LeftButton);
        EXPECT_FALSE(f.bar()->isVisible());
        EXPECT_EQ(f.shown_numbers().size(), 5);
        EXPECT_EQ(f.summary(), kAllCounted);
        // Opened again, the bar starts afresh.
        QTest::keyClick(f.window->tree, Qt::Key_F, Qt::ControlModifier);
        EXPECT_TRUE(f.bar()->field->text().isEmpty());
        EXPECT_TRUE(f.bar()->type_toggles[0]->isChecked());
    }
}

TEST(FindBar, ANewQueryShowsEveryRow)
{
    ActiveWindow f;
    f.find(QStringLiteral("G1"));
    QTest::mouseClick(f.bar()->type_toggles[1], Qt::LeftButton);
    // Either leftover would show in the new rows: the text "G1" would hide Z9, and the unchecked
    // 终到 toggle would hide G1.
    f.window->display_schedule_data({train("G1", "终到车", "甲", "乙"), train("Z9", "过路车", "甲", "丙")});
    EXPECT_FALSE(f.bar()->isVisible());
    EXPECT_TRUE(f.bar()->field->text().isEmpty());
    EXPECT_TRUE(f.bar()->type_toggles[1]->isChecked());
    EXPECT_EQ(f.shown_numbers(), (QStringList{"G1", "Z9"}));
    EXPECT_EQ(f.summary(), QStringLiteral("共2趟：始发0，终到1，过路1"));
}

TEST(FindBar, SortingWhileFilteredOrdersEveryRowAndKeepsTheFilter)
{
    ActiveWindow f;
    // D5 is hidden and moves from the second place to the first; G1 takes its old place and stays shown.
    f.find(QStringLiteral("北京"));
    ASSERT_EQ(f.shown_numbers(), (QStringList{"G101", "G1", "g12"}));
    QHeaderView* header = f.window->tree->header();
    // Mouse events of a header go to its viewport, so the click is aimed there, just inside the
    // left edge of the first column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    // column() includes hidden rows, which shows that the sort covered the whole table. Upper case
    // sorts before lower case, so g12 comes after K1461.
    EXPECT_EQ(f.column(0), (QStringList{"D5", "G1", "G101", "K1461", "g12"}));
    EXPECT_EQ(f.shown_numbers(), (QStringList{"G1", "G101", "g12"}));
    EXPECT_EQ(f.summary(), QStringLiteral("显示3/") + kAllCounted);
}

TEST(Window, ANewQueryHidesTheSortArrowAndKeepsEachColumnsNextDirection)
{
    WindowFixture f;
    f.window->display_schedule_data(kStation);
    QHeaderView* header = f.window->tree->header();
    EXPECT_FALSE(header->isSortIndicatorShown());
    // Sorts the first column upwards, which makes downwards its next direction.
    f.window->sort_treeview(f.window->tree, QStringLiteral("车次"), false);
    EXPECT_TRUE(header->isSortIndicatorShown());

    f.window->display_schedule_data(kStation);
    EXPECT_FALSE(header->isSortIndicatorShown());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    EXPECT_TRUE(header->isSortIndicatorShown());
    // The new data hid the arrow, but the column still remembers that its next direction is
    // downwards; had that been reset, this first click would sort upwards.
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(f.column(0), (QStringList{"g12", "K1461", "G101", "G1", "D5"}));
}

TEST(Window, EmptyViewsShowScrollBarsWithNothingToScroll)
{
    WindowFixture f;
    for (QScrollBar* bar : {f.window->vsb, f.window->vsb_info}) {
        // A QScrollBar by itself starts with the range 0 to 99, so an empty view has to set the
        // maximum to 0 for there to be nothing to scroll.
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 0);
    }
}
