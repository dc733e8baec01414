// SPDX-License-Identifier: MIT
#include "support/url_recorder.h"
#include "support/window_fixture.h"
#include "window/find_bar.h"
#include "window/window_geometry.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ostrel;
using ostrel::testing::WindowFixture;

namespace {

// Checks the main window from outside: its place on the screen, the grid its widgets sit in, the
// Tab order, scroll bars, the ways to close it and the footer link. Most tests build a
// WindowFixture and act through mouse clicks, key presses or the widgets' own setters, then read
// back widget state and the boxes that were shown. The two helpers turn layout and focus order
// into plain values: one reads a widget's grid cell, the other writes the Tab chain as a single
// line of names.
struct CellReadBack {
    int row, column, row_span, column_span;
    QMargins padding;
    Qt::Alignment alignment;
};

CellReadBack read_cell(QWidget* root, const QString& name)
{
    auto* widget = root->findChild<QWidget*>(name);
    // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_NE(widget, nullptr) << name.toStdString();
    // A widget is not in the grid itself. It sits in a holder, and the holder is the grid's item,
    // while the holder's own layout carries the padding and the alignment.
    QWidget* holder = widget->parentWidget();
    auto* grid = static_cast<QGridLayout*>(root->layout());
    CellReadBack cell{};
    // The lookup has to use the holder, as the grid would not find the inner widget.
    grid->getItemPosition(grid->indexOf(holder), &cell.row, &cell.column, &cell.row_span, &cell.column_span);
    cell.padding = holder->layout()->contentsMargins();
    cell.alignment = holder->layout()->itemAt(0)->alignment();
    return cell;
}

// The widgets Tab visits from `start` until it comes back, as Qt picks them: those that take focus by Tab and are
// shown and enabled. Named by object name, or by text where they have none; one line, so a failure reads well.
QString tab_walk(QWidget* start)
{
    QStringList walk = {start->objectName()};
    // Qt's focus chain is a ring through all the widgets of the window, so the loop ends when it
    // is back at the start.
    for (QWidget* w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain()) {
        // TabFocus is a single bit that StrongFocus contains and ClickFocus does not, so the mask
        // keeps the former and drops the latter. isVisibleTo asks whether a widget would show with
        // its window, even if the window itself is not on screen.
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || !w->isVisibleTo(start->window()) || !w->isEnabled())
            continue;
        const auto* button = qobject_cast<QAbstractButton*>(w);
        walk.append(w->objectName().isEmpty() && button ? button->text() : w->objectName());
    }
    // The start is named again at the end to show that the ring closes.
    walk.append(start->objectName());
    return walk.join(u' ');
}

} // namespace

TEST(WindowGeometry, TwoThirdsOfTheScreenCentredAndRoundedDown)
{
    struct Case {
        QRect screen;
        QRect expected;
    };
    // Two thirds are cut to whole pixels first, then half of what is left becomes the margin. For
    // 800x601 the size is 533x400 and the margins are 267 / 2 = 133 and 201 / 2 = 100. For 1001
    // the width is 667 and the margin 334 / 2 = 167, where a plain sixth of the screen would give
    // 166. A height of 1 becomes 0.
    const Case cases[] = {
        {QRect(0, 0, 900, 600), QRect(150, 100, 600, 400)},      {QRect(0, 0, 800, 601), QRect(133, 100, 533, 400)},
        {QRect(0, 0, 1200, 900), QRect(200, 150, 800, 600)},     {QRect(0, 0, 1366, 768), QRect(228, 128, 910, 512)},
        {QRect(1920, 0, 1001, 1), QRect(1920 + 167, 0, 667, 0)}, // a second screen keeps its own origin
    };
    for (const Case& c : cases)
        EXPECT_EQ(centred_window_geometry(c.screen), c.expected) << c.screen.width() << "x" << c.screen.height();
}

TEST(Window, TitleAndPlacementFollowTheScreen)
{
    WindowFixture f;
    EXPECT_EQ(f.root->windowTitle(), QStringLiteral("OstrelV1.0 作者Danvell"));
    // The offscreen screen is 800x800; a real 1200x900 one is real_window_test's.
    ASSERT_EQ(f.root->screen()->geometry(), QRect(0, 0, 800, 800));
    // Two thirds of 800 is 533, and half of the remaining 267 is 133.
    EXPECT_EQ(f.root->geometry(), QRect(133, 133, 533, 533));
    // Nothing has been queried yet, so there is no station name.
    EXPECT_TRUE(f.window->station_name.isEmpty());
}

TEST(Window, EveryWidgetSitsInItsGridCell)
{
    WindowFixture f;
    const Qt::Alignment west = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment south_east = Qt::AlignRight | Qt::AlignBottom;
    struct Expected {
        const char* name;
        int row, column, span;
        QMargins padding; // left, top, right, bottom
        Qt::Alignment alignment;
    };
    // The table and the text box have no alignment, so they fill their cells; the others keep
    // their own size at the side given. Both scroll bars stand in column 3, right after the view
    // they serve.
    const Expected expected[] = {
        {"label_station", 0, 0, 1, QMargins(10, 10, 5, 10), west},
        {"entry_station", 0, 1, 1, QMargins(5, 10, 5, 10), west},
        {"btn_fetch", 0, 2, 1, QMargins(5, 10, 5, 10), west},
        {"tree", 1, 0, 3, QMargins(10, 20, 10, 20), {}},
        {"vsb", 1, 3, 1, QMargins(0, 20, 0, 20), Qt::AlignHCenter},
        {"info_label", 2, 0, 1, QMargins(10, 5, 10, 5), west},
        {"info_text", 2, 1, 2, QMargins(10, 5, 10, 5), {}},
        {"vsb_info", 2, 3, 1, QMargins(0, 5, 0, 5), Qt::AlignHCenter},
        {"btn_exit", 3, 2, 1, QMargins(10, 10, 10, 10), south_east},
        {"btn_export", 3, 1, 1, QMargins(10, 10, 10, 10), south_east},
        {"footer_label", 4, 0, 3, QMargins(10, 10, 10, 10), south_east},
        {"btn_history", 0, 3, 1, QMargins(5, 10, 5, 10), west},         // in the free cell right of 读取
        {"btn_compare", 3, 0, 1, QMargins(10, 10, 10, 10), south_east}, // in the free cell left of 导出
        {"btn_profile", 3, 3, 1, QMargins(5, 10, 5, 10), south_east},   // in the free cell right of 退出程序
    };
    // The trace names the widget, because the checks below print only numbers.
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const CellReadBack cell = read_cell(f.root.get(), QString::fromLatin1(e.name));
        EXPECT_EQ(cell.row, e.row);
        EXPECT_EQ(cell.column, e.column);
        EXPECT_EQ(cell.row_span, 1);
        EXPECT_EQ(cell.column_span, e.span);
        EXPECT_EQ(cell.padding, e.padding);
        EXPECT_EQ(cell.alignment, e.alignment);
    }

    auto* grid = static_cast<QGridLayout*>(f.root->layout());
    // The first four rows and columns share extra space equally, while the footer's row gets none
    // of it and keeps its natural height.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(grid->rowStretch(i), 1);
        EXPECT_EQ(grid->columnStretch(i), 1);
    }
    EXPECT_EQ(grid->rowStretch(4), 0);
    // With no spacing in the grid, the gaps between widgets come from the holders' padding alone.
    EXPECT_EQ(grid->horizontalSpacing(), 0);
    EXPECT_EQ(grid->verticalSpacing(), 0);

    // Tab walks the controls in reading order, 导出 (left) before 退出程序, and comes round to the entry.
    EXPECT_EQ(tab_walk(f.window->entry_station),
              QStringLiteral(
                  "entry_station btn_fetch btn_history tree info_text btn_compare btn_export btn_exit btn_profile "
                  "entry_station"));
    // A widget reports hasFocus only while its window is active, so the window is activated first
    // and the test stops if that fails.
    f.root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.root.get()));
    f.window->btn_export->setFocus();
    // Real key presses confirm the end of the walk above, including the step from the last button
    // back to the entry.
    QTest::keyClick(f.window->btn_export, Qt::Key_Tab);
    EXPECT_TRUE(f.window->btn_exit->hasFocus());
    QTest::keyClick(f.window->btn_exit, Qt::Key_Tab);
    EXPECT_TRUE(f.window->btn_profile->hasFocus());
    QTest::keyClick(f.window->btn_profile, Qt::Key_Tab);
    EXPECT_TRUE(f.window->entry_station->hasFocus());
    // With the find bar open, its controls come right after the table.
    f.window->open_find_bar();
    // Starts at the table, so the find bar's controls appear right behind it. The three train
    // types are buttons without an object name and are listed by their text.
    EXPECT_EQ(tab_walk(f.window->tree),
              QStringLiteral("tree find_field 始发车 终到车 过路车 find_close info_text btn_compare "
                             "btn_export btn_exit btn_profile entry_station btn_fetch btn_history tree"));

    EXPECT_EQ(f.window->label_station->text(), QStringLiteral("请输入站名:"));
    EXPECT_EQ(f.window->info_label->text(), QStringLiteral("信息框:"));
    EXPECT_EQ(f.window->btn_fetch->text(), QStringLiteral("读取"));
    EXPECT_EQ(f.window->btn_exit->text(), QStringLiteral("退出程序"));
    EXPECT_EQ(f.window->btn_export->text(), QStringLiteral("导出"));
    EXPECT_TRUE(f.window->entry_station->text().isEmpty());
}

// 比较… takes free space only: without it, every other widget has the same place and size, at the tests' window size
// and at a larger screen's.
TEST(Window, TheCompareButtonMovesNoOtherWidget)
{
    WindowFixture f;
    // The whole holder is shown and hidden, not just the button, so that its padding leaves the
    // grid as well.
    QWidget* compare_cell = f.root->findChild<QWidget*>(QStringLiteral("cell_btn_compare"));
    ASSERT_NE(compare_cell, nullptr);
    const auto geometries = [&f] {
        // Showing, hiding or resizing only marks the layout as outdated. Activating it places the
        // widgets at once, so the geometry read below is current.
        f.root->layout()->activate();
        QStringList all;
        // Direct children only: these are the items the grid places, and their positions are all
        // relative to the window.
        for (const QWidget* widget : f.root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // The compare cell itself is left out, as it is in one list and not in the other by
            // design.
            if (widget->isVisible() && widget->objectName() != QLatin1String("cell_btn_compare")) {
                const QRect r = widget->geometry();
                all.append(QStringLiteral("%1 %2,%3 %4x%5")
                               .arg(widget->objectName())
                               .arg(r.x())
                               .arg(r.y())
                               .arg(r.width())
                               .arg(r.height()));
            }
        }
        return all;
    };
    // The window's own size is read when the list is built, before the loop resizes anything.
    for (const QSize size : {f.root->size(), QSize(800, 600)}) {
        f.root->resize(size);
        compare_cell->show();
        const QStringList with_button = geometries();
        compare_cell->hide();
        // Joined into one text with a line for each widget, so a failure shows which widget moved.
        EXPECT_EQ(geometries().join(u'\n').toStdString(), with_button.join(u'\n').toStdString()) << size.width();
    }
}

TEST(Window, TableViewHasSixHeadedColumnsOfEightyPixels)
{
    WindowFixture f;
    TrainList* tree = f.window->tree;
    ASSERT_EQ(tree->model()->columnCount(), 6);
    const QStringList headings = {"车次", "列车属性", "始发站", "经到站", "到点", "开点"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tree->model()->headerData(i, Qt::Horizontal).toString(), headings[i]);
        EXPECT_EQ(tree->columnWidth(i), 80);
    }
    // The view is a tree used as a flat list, so it has no room for expand arrows in front of the
    // first column.
    EXPECT_FALSE(tree->rootIsDecorated());
    // Sorting by a click on a heading depends on this.
    EXPECT_TRUE(tree->header()->sectionsClickable());
}

TEST(Window, ScrollBarsDriveTheirViewsAndFollowThem)
{
    WindowFixture f;
    // 300 rows are far more than the window can show, so there is something to scroll.
    std::vector<TrainRecord> many(300, TrainRecord{"G1", "过路车", "甲", "乙", "08:00", "08:02"});
    f.window->display_schedule_data(many);
    // The view works out its scroll range once the event loop runs.
    QCoreApplication::processEvents();
    QScrollBar* inner = f.window->tree->verticalScrollBar();
    // With a maximum of 0 the following comparisons would hold without any scrolling, so the test
    // stops here in that case.
    ASSERT_GT(f.window->vsb->maximum(), 0);
    EXPECT_EQ(f.window->vsb->maximum(), inner->maximum());
    // First the separate bar moves the table, then the table moves the bar; both directions must
    // be linked.
    f.window->vsb->setValue(40);
    EXPECT_EQ(inner->value(), 40);
    f.window->tree->scrollToBottom();
    EXPECT_EQ(f.window->vsb->value(), inner->maximum());

    f.window->info_text->setPlainText(QString("行\n").repeated(200));
    QCoreApplication::processEvents();
    QScrollBar* info_inner = f.window->info_text->verticalScrollBar();
    ASSERT_GT(f.window->vsb_info->maximum(), 0);
    f.window->vsb_info->setValue(f.window->vsb_info->maximum());
    EXPECT_EQ(info_inner->value(), info_inner->maximum());
    // The table's built-in bar stays hidden, as the separate one stands in for it, but it still
    // holds the range and the value.
    EXPECT_EQ(f.window->tree->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST(Window, InfoBoxIsEditableAndAsksForFiftyCharactersByFourLines)
{
    WindowFixture f;
    QPlainTextEdit* box = f.window->info_text;
    EXPECT_FALSE(box->isReadOnly());
    box->setFocus();
    QTest::keyClicks(box, "typed");
    EXPECT_EQ(box->toPlainText(), QStringLiteral("typed"));
    const QFontMetrics metrics(box->font());
    // The hint must hold 50 digits but stay under 52, which leaves less than two digits' width for
    // frame and margins. With a digit 8 pixels wide that is 400 up to, but not including, 416. The
    // height works the same way, from four lines to under five.
    EXPECT_GE(box->sizeHint().width(), 50 * metrics.horizontalAdvance(QLatin1Char('0')));
    EXPECT_LT(box->sizeHint().width(), 52 * metrics.horizontalAdvance(QLatin1Char('0')));
    EXPECT_GE(box->sizeHint().height(), 4 * metrics.lineSpacing());
    EXPECT_LT(box->sizeHint().height(), 5 * metrics.lineSpacing());
}

TEST(Window, EnterInTheEntryStartsNothing)
{
    WindowFixture f;
    f.window->entry_station->setFocus();
    f.window->entry_station->setText(QStringLiteral("北京"));
    f.window->info_text->setPlainText(QStringLiteral("kept"));
    // Return and the keypad's Enter are different keys in Qt, so both are pressed.
    QTest::keyClick(f.window->entry_station, Qt::Key_Return);
    QTest::keyClick(f.window->entry_station, Qt::Key_Enter);
    // No box, no station name, the text kept and the button still enabled: a query that had
    // started would have disabled the button.
    EXPECT_TRUE(f.boxes.boxes().isEmpty());
    EXPECT_TRUE(f.window->station_name.isEmpty());
    EXPECT_EQ(f.window->info_text->toPlainText(), QStringLiteral("kept"));
    EXPECT_TRUE(f.window->btn_fetch->isEnabled());
}

TEST(Window, ExitButtonEndsTheProgramWithoutAsking)
{
    WindowFixture f;
    // A timer of 0 fires once exec below is running. Clicked before that, the button would have no
    // loop to end.
    QTimer::singleShot(0, f.window->btn_exit, [&] { QTest::mouseClick(f.window->btn_exit, Qt::LeftButton); });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); }); // only if the loop failed to end
    // 0 is the normal end; the fallback timer ends the loop with 1, so a dead button fails the
    // test instead of hanging it.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(f.root->isVisible());
    // Unlike the window's close box, the button asks no question.
    EXPECT_TRUE(f.boxes.boxes().isEmpty());
}

TEST(Window, CloseBoxAsksAndCancelKeepsEverything)
{
    WindowFixture f;
    f.window->display_schedule_data({TrainRecord{"K1", "过路车", "甲", "乙", "08:00", "08:02"}});
    f.window->entry_station->setText(QStringLiteral("北京"));
    f.window->info_text->setPlainText(QStringLiteral("note"));

    // The answer is set first because the question is asked and answered inside close().
    f.boxes.set_next_answer(false);
    // close() returns false when the window refuses to close.
    EXPECT_FALSE(f.root->close());
    ASSERT_EQ(f.boxes.boxes().size(), 1);
    EXPECT_EQ(f.boxes.boxes()[0].kind, BoxKind::Question);
    EXPECT_EQ(f.boxes.boxes()[0].title, QStringLiteral("退出程序"));
    EXPECT_EQ(f.boxes.boxes()[0].text, QStringLiteral("确定要退出程序吗？"));
    EXPECT_TRUE(f.root->isVisible());
    EXPECT_EQ(f.rows().size(), 1);
    EXPECT_EQ(f.window->entry_station->text(), QStringLiteral("北京"));
    EXPECT_EQ(f.window->info_text->toPlainText(), QStringLiteral("note"));

    f.boxes.set_next_answer(true);
    EXPECT_TRUE(f.root->close());
    // The count goes from one to two: the second attempt asks again and does not remember the
    // earlier answer.
    EXPECT_EQ(f.boxes.boxes().size(), 2);
    EXPECT_FALSE(f.root->isVisible());
}

TEST(Window, FooterCreditsTheSiteAndOpensItsHomePage)
{
    // In place before any click, so that opened https addresses are recorded here.
    ostrel::testing::UrlRecorder browser(QStringLiteral("https"));
    // The address has no slash at its end; the one that the footer opens has it.
    WindowFixture f(QStringLiteral("https://timetable.example"));
    auto* footer = f.root->findChild<QLabel*>(QStringLiteral("footer_label"));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->text(), QStringLiteral("数据来源：查列车网"));
    EXPECT_EQ(footer->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_TRUE(footer->font().underline());
    EXPECT_EQ(footer->cursor().shape(), Qt::PointingHandCursor);

    // Only the left button opens the page.
    QTest::mouseClick(footer, Qt::RightButton);
    EXPECT_TRUE(browser.urls.isEmpty());
    QTest::mouseClick(footer, Qt::LeftButton);
    // A second click opens the page again, as the link does not wear out after its first use.
    QTest::mouseClick(footer, Qt::LeftButton);
    ASSERT_EQ(browser.urls.size(), 2);
    EXPECT_EQ(browser.urls[0], QUrl(QStringLiteral("https://timetable.example/")));
    EXPECT_EQ(browser.urls[1], browser.urls[0]);
}
