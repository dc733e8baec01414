// SPDX-License-Identifier: MIT
#include "export/exporter.h"
#include "profile/profile_colours.h"
#include "support/files.h"
#include "support/window_fixture.h"
#include "window/changes_window.h"
#include "window/compare_launcher.h"
#include "window/find_bar.h"
#include "window/hour_comparison_chart.h"
#include "window/profile_chart.h"
#include "window/profile_window.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace ostrel;
using ostrel::testing::WindowFixture;

namespace {

TrainRecord train(const char* no, const char* type, const char* arrival, const char* departure)
{
    return TrainRecord{no, type, "甲", "乙", arrival, departure};
}

// Hour 8 holds a G, a D and a K train: a starting one, an ending one counted by its arrival, a passing one. Hour 9
// holds an ending train that arrived at 08:55 and so counts in hour 8 only by its arrival, never by its departure.
const std::vector<TrainRecord> kStation = {
    train("G1", "始发车", "----", "08:10"),  train("D2", "终到车", "08:20", "----"),
    train("K3", "过路车", "07:59", "08:01"), train("G4", "终到车", "08:55", "09:05"),
    train("C5", "过路车", "09:10", "09:15"), train("Z6", "过路车", "----", "----"),
    train("G7", "过路车", "23:50", "00:02"),
};

struct ProfileFixture : WindowFixture {
    ProfileFixture()
    {
        window->show_schedule(kStation, QStringLiteral("长沙"));
        window->btn_profile->click();
        profile = root->findChild<ProfileWindow*>();
    }
    QStringList shown_numbers() const
    {
        QStringList numbers;
        for (const QStringList& row : window->tree->shown_rows())
            numbers.append(row[0]);
        numbers.sort();
        return numbers;
    }
    void click_column(int hour)
    {
        QTest::mouseClick(profile->chart, Qt::LeftButton, {}, profile->chart->column_rect(hour).center().toPoint());
    }

    ProfileWindow* profile = nullptr;
};

// How many pixels of the chart's picture are this colour, give or take the painter's rounding.
int pixels_of(const QImage& image, std::uint32_t rgb)
{
    const QColor wanted = QColor::fromRgb(QRgb(rgb));
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.red() - wanted.red()) + std::abs(c.green() - wanted.green()) +
                         std::abs(c.blue() - wanted.blue()) <
                     12;
        }
    }
    return count;
}

} // namespace

TEST(ProfileWindow, OpensForTheListShownWithItsCountsAndFigures)
{
    ProfileFixture f;
    ASSERT_NE(f.profile, nullptr);
    EXPECT_TRUE(f.profile->isVisible());
    EXPECT_EQ(f.profile->windowTitle(), QStringLiteral("长沙的概况"));
    EXPECT_EQ(f.profile->profile().hour_total(8), 4);
    EXPECT_EQ(f.profile->profile().hour_total(9), 1);
    EXPECT_EQ(f.profile->profile().hour_total(0), 1);
    EXPECT_EQ(f.profile->profile().untimed, std::vector<std::string>{"Z6"});
    QStringList figures;
    for (const QLabel* label :
         f.profile->findChild<QWidget*>(QStringLiteral("profile_figures"))->findChildren<QLabel*>())
        figures.append(label->text());
    EXPECT_TRUE(figures.contains(QStringLiteral("08时（08:00–08:59），4趟：K3、G1、D2、G4")))
        << figures.join(u'|').toStdString();

    // The entry changed since the read: the profile keeps the list's station. A new list refreshes the open window.
    f.window->entry_station->setText(QStringLiteral("武汉"));
    f.window->display_schedule_data({train("G9", "过路车", "----", "10:00")});
    EXPECT_EQ(f.profile->profile().total, 1u);
    EXPECT_EQ(f.profile->windowTitle(), QStringLiteral("长沙的概况"));
}

TEST(ProfileWindow, AClickOnAColumnFiltersTheListToThatHourThroughTheFindBar)
{
    ProfileFixture f;
    f.click_column(8);
    EXPECT_TRUE(f.window->find_bar->isVisible());
    EXPECT_EQ(f.window->find_bar->hour(), 8);
    EXPECT_EQ(f.shown_numbers(), (QStringList{"D2", "G1", "G4", "K3"}));
    EXPECT_TRUE(f.window->find_bar->hour_button->isVisible());
    EXPECT_EQ(f.window->find_bar->hour_button->text(), QStringLiteral("08时 ✕"));
    EXPECT_EQ(f.window->tree->listed_count(), int(kStation.size()));
    // The hour's button comes in the bar's tab order, before its close button.
    f.root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.root.get()));
    f.window->find_bar->type_toggles[2]->setFocus();
    QTest::keyClick(f.window->find_bar->type_toggles[2], Qt::Key_Tab);
    EXPECT_TRUE(f.window->find_bar->hour_button->hasFocus());
    QTest::keyClick(f.window->find_bar->hour_button, Qt::Key_Tab);
    EXPECT_TRUE(f.window->find_bar->close_button->hasFocus());

    // The type toggles narrow the hour further; another column replaces the hour.
    f.window->find_bar->type_toggles[2]->setChecked(false);
    EXPECT_EQ(f.shown_numbers(), (QStringList{"D2", "G1", "G4"}));
    f.window->find_bar->type_toggles[2]->setChecked(true);
    f.click_column(0);
    EXPECT_EQ(f.shown_numbers(), QStringList{"G7"});
    f.click_column(3);
    EXPECT_TRUE(f.shown_numbers().isEmpty());

    // Without a mouse: the arrow keys pick a column, Enter clicks it.
    QEvent left(QEvent::Leave);
    QCoreApplication::sendEvent(f.profile->chart, &left);
    EXPECT_EQ(f.profile->chart->picked_hour(), std::nullopt);
    QTest::keyClick(f.profile->chart, Qt::Key_Left);
    EXPECT_EQ(f.profile->chart->picked_hour(), 23);
    QTest::keyClick(f.profile->chart, Qt::Key_Right);
    QTest::keyClick(f.profile->chart, Qt::Key_Return);
    EXPECT_EQ(f.shown_numbers(), QStringList{"G7"});

    // The hour's button lets every hour through again; closing the bar forgets the hour too.
    f.window->find_bar->hour_button->click();
    EXPECT_EQ(f.shown_numbers().size(), int(kStation.size()));
    f.click_column(9);
    EXPECT_EQ(f.shown_numbers(), QStringList{"C5"});
    f.window->find_bar->close_button->click();
    EXPECT_EQ(f.window->find_bar->hour(), std::nullopt);
    EXPECT_EQ(f.shown_numbers().size(), int(kStation.size()));
}

TEST(ProfileWindow, ColumnsPaintedByClassOrByKindInBothPalettes)
{
    ProfileFixture f;
    f.profile->resize(1000, 420);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QPalette palette = fusion->standardPalette();
        if (dark) {
            palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
            palette.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
            palette.setColor(QPalette::Mid, QColor(0x55, 0x55, 0x55));
        }
        f.profile->setPalette(palette);
        f.profile->by_kind->setChecked(false);
        const QImage classes = f.profile->chart->grab().toImage();
        f.profile->by_kind->setChecked(true);
        const QImage kinds = f.profile->chart->grab().toImage();
        // Dark windows lift the colours a quarter towards white.
        const auto shown = [dark](std::uint32_t rgb) {
            if (!dark)
                return rgb;
            const auto lift = [](std::uint32_t c) { return c + (255 - c) * 25 / 100; };
            return lift(rgb >> 16) << 16 | lift((rgb >> 8) & 0xFF) << 8 | lift(rgb & 0xFF);
        };
        // G and D and Z/T/K and C have trains, "other" none; every kind has trains.
        for (const std::size_t c : {0, 1, 2, 3})
            EXPECT_GT(pixels_of(classes, shown(kClassColours[c])), 100) << c;
        EXPECT_LT(pixels_of(classes, shown(kClassColours[4])), 200); // the legend's swatch only
        EXPECT_LT(pixels_of(kinds, shown(kClassColours[0])), 10);
        for (const std::uint32_t colour : kKindColours)
            EXPECT_GT(pixels_of(kinds, shown(colour)), 100) << std::hex << colour;
    }
}

TEST(ProfileWindow, ExportWritesTheProfileWorkbookIntoTheWorkingFolder)
{
    ostrel::testing::WorkingFolder folder;
    ProfileFixture f;
    f.profile->export_button->click();
    ASSERT_EQ(f.boxes.boxes().size(), 1u);
    EXPECT_EQ(f.boxes.boxes().front().text, QStringLiteral("导出成功！"));
    EXPECT_NE(ostrel::testing::contents(folder.path(QStringLiteral("长沙_概况.xlsx"))), QByteArray("<missing>"));
    // The station workbook and text file are not the profile's business.
    EXPECT_EQ(ostrel::testing::entries(folder.folder.path()), QStringList{QStringLiteral("长沙_概况.xlsx")});
}

TEST(ProfileWindow, TheTableMenuOpensItTooAndTheButtonTakesAFreeCell)
{
    WindowFixture f;
    auto* action = f.window->tree->findChild<QAction*>(QStringLiteral("action_profile"));
    ASSERT_NE(action, nullptr);
    action->trigger();
    ASSERT_NE(f.root->findChild<ProfileWindow*>(), nullptr);
    EXPECT_EQ(f.root->findChild<ProfileWindow*>()->profile().total, 0u);
    // Under the scroll bars, right of 退出程序, and clear of every other widget.
    const QRect button = f.window->btn_profile->geometry().translated(f.window->btn_profile->parentWidget()->pos());
    for (QWidget* other : {static_cast<QWidget*>(f.window->btn_exit), static_cast<QWidget*>(f.window->vsb_info),
                           static_cast<QWidget*>(f.window->tree)}) {
        const QRect at = other->geometry().translated(other->parentWidget()->pos());
        EXPECT_FALSE(button.intersects(at)) << other->objectName().toStdString();
    }
    EXPECT_GT(button.left(), f.window->btn_exit->mapTo(f.root.get(), QPoint()).x());
}

TEST(ProfileWindow, TheChangesWindowShowsTheEarlierAndLaterHoursSideBySide)
{
    QTemporaryDir folder;
    // Earlier, hour 8 had two trains and hour 22 one; the list shown has four in hour 8 and none in hour 22.
    ASSERT_EQ(
        export_schedule(folder.path(), QStringLiteral("长沙"),
                        sheet_rows({train("G1", "始发车", "----", "08:10"), train("K3", "过路车", "07:59", "08:01"),
                                    train("T8", "过路车", "22:00", "22:05")}),
                        {}),
        std::nullopt);
    ProfileFixture f;
    set_workbook_picker(
        [&](QWidget*, const QString&) { return folder.filePath(QStringLiteral("长沙_列车信息.xlsx")); });
    f.window->compare_launcher->menu()->findChild<QAction*>(QStringLiteral("compare_workbook"))->trigger();
    auto* changes = f.root->findChild<ChangesWindow*>();
    ASSERT_NE(changes, nullptr);
    const auto& totals = changes->hours_chart->totals();
    EXPECT_EQ(totals[0][8], 2);
    EXPECT_EQ(totals[1][8], 4);
    EXPECT_EQ(totals[0][22], 1);
    EXPECT_EQ(totals[1][22], 0);
    EXPECT_EQ(totals[1][0], 1);
    EXPECT_TRUE(changes->hours_chart->accessibleDescription().contains(QStringLiteral("08时 2→4")));

    // The earlier column stands left of the later one, each as high as its count.
    changes->resize(900, 500);
    const QImage picture = changes->hours_chart->grab().toImage();
    const auto filled_height = [&](int hour, int side, std::uint32_t rgb) {
        const QRectF column = changes->hours_chart->column_rect(hour, side);
        int height = 0;
        for (int y = int(column.top()); y < int(column.bottom()); ++y)
            height += picture.pixelColor(int(column.center().x()), y) == QColor::fromRgb(QRgb(rgb));
        return height;
    };
    EXPECT_GT(filled_height(8, 0, 0xE69F00), 0);
    EXPECT_NEAR(filled_height(8, 1, 0x0072B2), 2 * filled_height(8, 0, 0xE69F00), 2);
    EXPECT_EQ(filled_height(22, 1, 0x0072B2), 0);
    set_workbook_picker({});
}
