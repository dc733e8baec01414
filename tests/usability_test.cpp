// SPDX-License-Identifier: MIT
#include "support/https_server.h"
#include "support/query_fixture.h"
#include "support/station_page.h"
#include "support/window_fixture.h"
#include "window/find_bar.h"
#include "window/readable_colors.h"

#include <QAccessible>
#include <QBrush>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace std::chrono_literals;
using ostrel::testing::HttpsServer;
using ostrel::testing::kSearchPath;
using ostrel::testing::QueryFixture;
using ostrel::testing::Response;
using ostrel::testing::station_page;
using ostrel::testing::WindowFixture;

namespace {

// Checks what a reader of the train list can see and what a screen reader can hear: row tints and
// their tooltips, the summary line, accessible names, colour contrast and the list read as a
// table. The tests feed made-up rows straight into the window through display_schedule_data; the
// summary test also runs a query against a local HTTPS server. The helpers then look a row up by
// its train number in the view's own model, so the same check works before and after a sort.
TrainRecord train(const char* no, const char* type, const char* start, const char* arrival)
{
    // The end station and the last time are fixed, so two rows built with the same type, start and
    // arrival differ only in their number.
    return TrainRecord{no, type, start, "上海", arrival, "08:05"};
}

// The cell of the row of `number` in `column`, as the view shows it.
QModelIndex cell_of(const WindowFixture& f, const QString& number, int column)
{
    // The lookup goes through the model the view shows, so the row found is at its present place,
    // not at its place in the input.
    const QAbstractItemModel* model = f.window->tree->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        if (model->index(i, 0).data().toString() == number)
            return model->index(i, column);
    }
    // An invalid index answers data() with an empty QVariant, so callers can chain data() without
    // a check of their own.
    return {};
}

// Reads the tooltip from the number column. A missing row gives "<no row>" instead of an empty
// string, so that a check for "no tooltip" cannot pass just because the row is gone.
QString tip_of(const WindowFixture& f, const QString& number)
{
    const QModelIndex cell = cell_of(f, number, 0);
    return cell.isValid() ? cell.data(Qt::ToolTipRole).toString() : QStringLiteral("<no row>");
}

// Gives an invalid colour both for an untinted row and for a missing one. The tests that expect no
// tint therefore check tip_of for the same row first, which does tell the two apart.
QColor tint_of(const WindowFixture& f, const QString& number)
{
    const QVariant background = cell_of(f, number, 5).data(Qt::BackgroundRole);
    // The style matters as well as the type: a default QBrush has the style NoBrush but still
    // carries a valid black colour, which would otherwise count as a tint.
    if (!background.canConvert<QBrush>() || background.value<QBrush>().style() == Qt::NoBrush)
        return QColor();
    return background.value<QBrush>().color();
}

} // namespace

TEST(Usability, DuplicateGroupsAreTintedWithTheirMessageAndKeepItThroughASort)
{
    WindowFixture f;
    // Two pairs, T6/T5 and K1/K2, lie apart with Z1 between them, so the grouping cannot rely on
    // neighbouring rows. Z1 matches no other row and stands for the untinted case.
    f.window->display_schedule_data({
        train("T6", "始发车", "北京", "08:00"),
        train("K1", "始发车", "北京", "09:00"),
        train("Z1", "过路车", "天津", "10:00"),
        train("T5", "始发车", "北京", "08:00"),
        train("K2", "始发车", "北京", "09:00"),
    });
    const QString k_message =
        QStringLiteral("经检测，【K1】,【K2】可能是同一趟列车的不同车次，请导出后进入Excel表格中进行排查。");
    // T6 comes before T5 because the message names the trains in the order they were given, not by
    // number. The same text is expected after the sort.
    const QString t_message =
        QStringLiteral("经检测，【T6】,【T5】可能是同一趟列车的不同车次，请导出后进入Excel表格中进行排查。");

    // The first pass reads the rows as given. The sort at its end sets up the second pass, which
    // repeats the same checks on the reordered rows.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "page order" : "after sorting by departure");
        EXPECT_EQ(tip_of(f, "K1"), k_message);
        EXPECT_EQ(tip_of(f, "K2"), k_message);
        EXPECT_EQ(tip_of(f, "T6"), t_message);
        EXPECT_EQ(tip_of(f, "T5"), t_message);
        EXPECT_TRUE(tip_of(f, "Z1").isEmpty());
        EXPECT_EQ(tint_of(f, "K1"), tint_of(f, "K2"));
        EXPECT_EQ(tint_of(f, "T6"), tint_of(f, "T5"));
        EXPECT_NE(tint_of(f, "K1"), tint_of(f, "T6"));
        EXPECT_FALSE(tint_of(f, "Z1").isValid());
        f.window->sort_treeview(f.window->tree, QStringLiteral("车次"), true);
    }

    // K1 comes back without its partner, so a tooltip or tint left over from the previous rows
    // would show here.
    f.window->display_schedule_data({train("K1", "始发车", "北京", "09:00")});
    EXPECT_TRUE(tip_of(f, "K1").isEmpty());
    EXPECT_FALSE(tint_of(f, "K1").isValid());
}

TEST(Usability, SummaryCountsTheTrainsOfTheLastQuery)
{
    HttpsServer server;
    Response slow = Response::page(station_page({{"G7", "北京", "上海", "----", "08:00"}}));
    slow.drip_bytes = 64; // the request stays in flight for a while, never silent for long
    slow.drip_interval = 50ms;
    // The slow response is set before the click sends the request, so that the checks made in
    // flight have time to run.
    server.set_response(kSearchPath, slow);
    QueryFixture f(server.base_url(), 10s);
    auto* summary = f.root->findChild<QLabel*>(QStringLiteral("summary_label"));
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->text().isEmpty());
    f.window->display_schedule_data({
        train("G1", "始发车", "北京", "08:00"),
        train("G2", "过路车", "天津", "08:10"),
        train("G3", "过路车", "天津", "08:20"),
        train("G4", "终到车", "上海", "08:30"),
        train("G5", "过路车", "天津", "08:40"),
    });
    // Five rows make one 始发车, one 终到车 and three 过路车, and the three counts add up to the total.
    EXPECT_EQ(summary->text(), QStringLiteral("共5趟：始发1，终到1，过路3"));

    // A new query clears it at once: it stays empty while the request is under way, then counts the new rows.
    f.window->entry_station->setText(QStringLiteral("北京"));
    QTest::mouseClick(f.window->btn_fetch, Qt::LeftButton);
    // Checked as soon as the click returns, before the test waits on the event loop, so the
    // clearing has to happen in the click itself.
    EXPECT_TRUE(summary->text().isEmpty());
    // Waiting for the server to have seen the request proves that it was really sent; only then do
    // the next two checks describe a query under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, 10000));
    EXPECT_FALSE(f.window->btn_fetch->isEnabled()); // still in flight
    EXPECT_TRUE(summary->text().isEmpty());
    // The button is disabled for as long as the query runs, so its return to enabled marks the
    // end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->btn_fetch->isEnabled(); }, 10000));
    // The one row of the page has "----" for its arrival and counts as 始发. The five earlier rows
    // are not added in.
    EXPECT_EQ(summary->text(), QStringLiteral("共1趟：始发1，终到0，过路0"));

    // A press on an empty entry, which sends nothing, clears it too.
    f.window->entry_station->clear();
    QTest::mouseClick(f.window->btn_fetch, Qt::LeftButton);
    EXPECT_TRUE(summary->text().isEmpty());
    // One box in the whole test: the empty entry brought it up, and the successful query before it
    // showed none. The request count likewise stays at one.
    EXPECT_EQ(f.boxes.boxes().size(), 1);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(Usability, ControlsCarryAccessibleNames)
{
    WindowFixture f;
    // Asks through Qt's accessibility layer, as assistive software does. A widget without an
    // interface gives an empty name, which fails the comparison.
    const auto name_of = [](QWidget* widget) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        return iface ? iface->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(name_of(f.window->entry_station), QStringLiteral("请输入站名:"));
    EXPECT_EQ(name_of(f.window->tree), QStringLiteral("列车列表"));
    EXPECT_EQ(name_of(f.window->info_text), QStringLiteral("信息框"));
    EXPECT_EQ(name_of(f.window->btn_fetch), QStringLiteral("读取"));
}

TEST(Usability, ContrastRatioGivesTheKnownRatios)
{
    // Black on white is the upper end, (1 + 0.05) / (0 + 0.05) = 21, and a colour against itself
    // is the lower end, 1. Blue has a luminance of 0.0722, so 1.05 / 0.1222 gives 8.59.
    const struct {
        QColor a, b;
        double ratio;
    } cases[] = {
        {Qt::black, Qt::white, 21.0},
        {QColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56), 1.0},
        {QColor(0x76, 0x76, 0x76), Qt::white, 4.54}, // the lightest grey that passes AA on white
        {Qt::blue, Qt::white, 8.59},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(contrast_ratio(c.a, c.b), c.ratio, 0.005) << c.a.name().toStdString();
        // The swapped order must give the same ratio, so callers need not know which colour is the
        // lighter one.
        EXPECT_NEAR(contrast_ratio(c.b, c.a), c.ratio, 0.005) << c.a.name().toStdString();
    }
}

TEST(Usability, TintsAndTheFooterLinkStayReadableOnALightAndADarkPalette)
{
    WindowFixture f;
    f.window->display_schedule_data({
        train("T6", "始发车", "北京", "08:00"),
        train("K1", "始发车", "北京", "09:00"),
        train("T5", "始发车", "北京", "08:00"),
        train("K2", "始发车", "北京", "09:00"),
    });
    auto* footer = f.root->findChild<QLabel*>(QStringLiteral("footer_label"));
    ASSERT_NE(footer, nullptr);

    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    // Taken before the loop changes anything, so it can also be put back at the end.
    const QPalette light = f.root->palette();
    // The "light" pass would mean nothing if the default palette were dark, so the test stops here
    // in that case.
    ASSERT_GT(light.color(QPalette::Base).lightness(), 200) << "the default palette is expected to be light";

    // The theme changes while the rows are listed, as when the desktop switches to dark mode.
    const std::pair<const char*, QPalette> palettes[] = {{"light", light}, {"dark", dark}};
    for (const auto& [name, palette] : palettes) {
        SCOPED_TRACE(name);
        // Setting the palette on the root passes it down to the table and the footer. The rows are
        // not displayed again, so their tints have to follow the palette by themselves.
        f.root->setPalette(palette);
        const QColor text = f.window->tree->palette().color(QPalette::Text);
        const QColor base = f.window->tree->palette().color(QPalette::Base);
        // One train from each pair is enough here, as the other test compares the tints within a
        // pair.
        for (const char* number : {"K1", "T6"}) {
            const QColor tint = tint_of(f, number);
            ASSERT_TRUE(tint.isValid()) << number;
            // 4.5 is the WCAG AA minimum for normal text.
            EXPECT_GE(contrast_ratio(tint, text), 4.5) << number << " " << tint.name().toStdString();
            EXPECT_NE(tint, base) << number; // still tinted
        }
        EXPECT_NE(tint_of(f, "K1"), tint_of(f, "T6"));
        const QColor link = footer->palette().color(QPalette::WindowText);
        EXPECT_GE(contrast_ratio(link, footer->palette().color(QPalette::Window)), 4.5) << link.name().toStdString();
        EXPECT_GT(link.blue(), std::max(link.red(), link.green())) << "the link stays blue";
    }
    // On a light window the link keeps plain blue.
    f.root->setPalette(light);
    // The palette has just gone from dark back to light, so a link colour adapted to the dark
    // window must not stick.
    EXPECT_EQ(footer->palette().color(QPalette::WindowText), QColor(Qt::blue));
}

// A screen reader walks the list as a table: headings, then each shown row's cells in the order shown.
TEST(Usability, TheListReadsCellByCellInTheOrderShown)
{
    WindowFixture f;
    f.window->display_schedule_data({
        train("T6", "始发车", "北京", "08:00"),
        train("K1", "过路车", "天津", "09:00"),
        train("T5", "始发车", "北京", "10:00"),
    });
    // With true the numbers run downwards, T6, T5, K1, which is why T6 is expected before T5
    // below.
    f.window->sort_treeview(f.window->tree, QStringLiteral("车次"), true);
    f.window->open_find_bar();
    // K1 has 北京 in none of its cells, so the filter hides it and two of the three rows remain.
    f.window->find_bar->field->setText(QStringLiteral("北京"));
    QCoreApplication::processEvents(); // the view lays its rows out once the loop runs, as a screen reader finds it

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(f.window->tree);
    ASSERT_NE(list, nullptr);
    QAccessibleTableInterface* table = list->tableInterface();
    ASSERT_NE(table, nullptr);
    // The sizes are asserted, not just expected, because the loops below ask for cells by these
    // bounds.
    ASSERT_EQ(table->columnCount(), 6);
    EXPECT_EQ(table->columnDescription(3), QStringLiteral("经到站"));
    ASSERT_EQ(table->rowCount(), 2);
    // 上海 and 08:05 are the values that train() puts into every row.
    const QStringList expected[] = {{"T6", "始发车", "北京", "上海", "08:00", "08:05"},
                                    {"T5", "始发车", "北京", "上海", "10:00", "08:05"}};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 6; ++column) {
            QAccessibleInterface* cell = table->cellAt(row, column);
            ASSERT_NE(cell, nullptr) << row << "," << column;
            EXPECT_EQ(cell->text(QAccessible::Name), expected[row][column]) << row << "," << column;
        }
    }
}
