// SPDX-License-Identifier: MIT
#include "export/exporter.h"
#include "support/window_fixture.h"
#include "support/workbook_reader.h"
#include "window/changes_window.h"
#include "window/compare_launcher.h"
#include "window/readable_colors.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <set>

namespace ostrel {
namespace {

// Compares a station's list with an earlier workbook through the table's menu, then inspects the
// window that opens. The fixture exports these rows as the earlier workbook and displays kLater in
// the main window, and a replaced file picker answers in place of a dialog. The five expected rows
// in kChangeRows serve the table, the filter and the exported workbook alike. Working folder and
// picker are shared by the whole process, so the fixture sets both and puts them back.
const std::vector<SheetRow> kEarlier = {
    {"G1", "过路车", "上海", "北京", "08:00", "08:05"}, {"K7", "过路车", "上海", "北京", "23:58", "23:59"},
    {"T9", "始发车", "北京", "广州", "", "09:00"},      {"Z5", "终到车", "广州", "北京", "06:00", ""},
    {"D1", "过路车", "天津", "上海", "10:00", "10:02"},
};
// Against the earlier rows G1 is unchanged, K7 runs five minutes later, T9 comes back as T109 with
// the same route and times, D3 is new, D1 ends at another station and Z5 is gone. That gives one
// train for each kind of change and one for the unchanged count.
const std::vector<TrainRecord> kLater = {
    {"G1", "过路车", "上海", "北京", "08:00", "08:05"}, {"K7", "过路车", "上海", "北京", "00:03", "00:04"},
    {"T109", "始发车", "北京", "广州", "", "09:00"},    {"D3", "过路车", "天津", "北京", "10:00", "10:01"},
    {"D1", "过路车", "天津", "杭州", "10:00", "10:02"},
};
// After the kind, the number and the former number come four earlier values, four later ones and
// the shift in minutes. K7 goes from 23:58 to 00:03, which must count as +5 across midnight and
// not as −1435.
const QList<QStringList> kChangeRows = {
    {"新增", "D3", "", "", "", "", "", "天津", "北京", "10:00", "10:01", ""},
    {"停开", "Z5", "", "广州", "北京", "06:00", "", "", "", "", "", ""},
    {"改号", "T109", "T9", "北京", "广州", "", "09:00", "北京", "广州", "", "09:00", ""},
    {"改始发终到", "D1", "", "天津", "上海", "10:00", "10:02", "天津", "杭州", "10:00", "10:02", ""},
    {"改点", "K7", "", "上海", "北京", "23:58", "23:59", "上海", "北京", "00:03", "00:04", "+5"},
};

// The main window after reading 北京, the working folder holding an earlier export of the station.
struct CompareFixture : testing::WindowFixture {
    // The old working folder is saved before the body moves to the temporary one, from which the
    // suggested path is expected to come.
    CompareFixture() : previous(QDir::currentPath())
    {
        QDir::setCurrent(folder.path());
        EXPECT_EQ(export_schedule(folder.path(), QStringLiteral("北京"), kEarlier, {}), std::nullopt);
        window->station_name = QStringLiteral("北京");
        window->display_schedule_data(kLater);
    }
    // Runs before the members are destroyed: the picker holds a pointer to this fixture, and the
    // process must leave the folder before it is deleted.
    ~CompareFixture()
    {
        set_workbook_picker({});
        QDir::setCurrent(previous);
    }

    // Runs 比较… ▸ 与工作簿比较… from the table's menu with the file dialog answering `answer`.
    ChangesWindow* compare_with(const QString& answer)
    {
        // Keeps the suggested path for the test to check and returns the prepared answer at once.
        // An empty answer stands for a cancelled dialog.
        set_workbook_picker([this, answer](QWidget*, const QString& suggested) {
            suggested_path = suggested;
            return answer;
        });
        QAction* action = window->tree->findChild<QAction*>(QStringLiteral("action_compare"));
        EXPECT_NE(action, nullptr);
        EXPECT_TRUE(window->tree->actions().contains(action)); // in the table's context menu
        QAction* workbook = action->menu()->findChild<QAction*>(QStringLiteral("compare_workbook"));
        EXPECT_NE(workbook, nullptr);
        workbook->trigger();
        // Null when the action opened no window, which is what the refusal tests look for.
        return root->findChild<ChangesWindow*>();
    }
    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    QString previous;
    QString suggested_path;
};

// Hidden rows are left out, so the same helper reads the full table and a filtered one.
QList<QStringList> shown_rows(const QTreeWidget& table)
{
    QList<QStringList> rows;
    for (int row = 0; row < table.topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = table.topLevelItem(row);
        if (item->isHidden())
            continue;
        QStringList texts;
        for (int column = 0; column < table.columnCount(); ++column)
            texts.append(item->text(column));
        rows.append(texts);
    }
    return rows;
}

TEST(ChangesWindow, ComparesTheListWithAnEarlierWorkbookInAWindowOfItsOwn)
{
    CompareFixture f;
    ChangesWindow* changes = f.compare_with(f.path(QStringLiteral("北京_列车信息.xlsx")));
    ASSERT_NE(changes, nullptr);
    EXPECT_EQ(f.suggested_path, f.path(QStringLiteral("北京_列车信息.xlsx")));
    EXPECT_TRUE(changes->isVisible());
    EXPECT_TRUE(changes->isWindow());
    EXPECT_EQ(f.boxes.boxes().size(), 0);
    const auto* table = changes->findChild<QTreeWidget*>(QStringLiteral("changes_table"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->headerItem()->text(0), QStringLiteral("类别"));
    EXPECT_EQ(shown_rows(*table), kChangeRows);
    EXPECT_EQ(changes->findChild<QLabel*>(QStringLiteral("changes_counts"))->text(),
              QStringLiteral("新增1，停开1，改号1，改始发终到1，改点1，不变1"));
}

TEST(ChangesWindow, EachKindHasItsOwnReadableTintInLightAndDarkPalettes)
{
    CompareFixture f;
    ChangesWindow* changes = f.compare_with(f.path(QStringLiteral("北京_列车信息.xlsx")));
    ASSERT_NE(changes, nullptr);
    const auto* table = changes->findChild<QTreeWidget*>(QStringLiteral("changes_table"));
    QPalette dark = changes->palette();
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    // The second pass changes the palette of the window already open, so the tints must follow the
    // change and not keep the colours given when the rows were made.
    for (int theme = 0; theme < 2; ++theme) {
        if (theme == 1)
            changes->setPalette(dark);
        const QPalette palette = table->palette();
        // There is one row of each kind, so five different colours in the set mean that no two
        // kinds share a tint.
        std::set<QRgb> tints;
        for (int row = 0; row < table->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = table->topLevelItem(row);
            const QColor tint = item->background(0).color();
            EXPECT_EQ(item->background(table->columnCount() - 1).color(), tint) << "the whole row";
            EXPECT_GE(contrast_ratio(tint, palette.color(QPalette::Text)), 4.5) << theme << " row " << row;
            EXPECT_NE(tint, palette.color(QPalette::Base)) << theme << " row " << row;
            tints.insert(tint.rgb());
        }
        EXPECT_EQ(tints.size(), 5u) << "theme " << theme;
    }
}

TEST(ChangesWindow, FilterShowsOneKindAtATime)
{
    CompareFixture f;
    ChangesWindow* changes = f.compare_with(f.path(QStringLiteral("北京_列车信息.xlsx")));
    ASSERT_NE(changes, nullptr);
    auto* filter = changes->findChild<QComboBox*>(QStringLiteral("changes_filter"));
    const auto* table = changes->findChild<QTreeWidget*>(QStringLiteral("changes_table"));
    ASSERT_EQ(filter->count(), 6);
    // Entry 0 shows everything and entry n shows kind n alone, in the order of kChangeRows: entry
    // 1 leaves the D3 row, entry 5 the K7 row.
    for (int index = 1; index < filter->count(); ++index) {
        filter->setCurrentIndex(index);
        EXPECT_EQ(shown_rows(*table), QList<QStringList>{kChangeRows[index - 1]})
            << filter->currentText().toStdString();
    }
    filter->setCurrentIndex(0);
    EXPECT_EQ(shown_rows(*table), kChangeRows);
}

TEST(ChangesWindow, ExportWritesTheChangesWorkbookIntoTheWorkingFolder)
{
    CompareFixture f;
    ChangesWindow* changes = f.compare_with(f.path(QStringLiteral("北京_列车信息.xlsx")));
    ASSERT_NE(changes, nullptr);
    // Leaves the K7 row alone on show, so a workbook built from the visible rows would have two
    // rows where six are expected.
    changes->findChild<QComboBox*>(QStringLiteral("changes_filter"))->setCurrentIndex(5);
    QTest::mouseClick(changes->findChild<QPushButton*>(QStringLiteral("changes_export")), Qt::LeftButton);
    ASSERT_EQ(f.boxes.boxes().size(), 1);
    EXPECT_EQ(f.boxes.boxes()[0].text, QStringLiteral("导出成功！"));
    const testing::WorkbookContent book = testing::read_workbook(f.path(QStringLiteral("北京_变化.xlsx")));
    ASSERT_EQ(book.load_error, QString());
    ASSERT_EQ(book.rows.size(), std::size_t(kChangeRows.size()) + 1) << "every change, whatever the filter shows";
    for (qsizetype r = 0; r < kChangeRows.size(); ++r) {
        for (qsizetype c = 0; c < kChangeRows[r].size(); ++c)
            EXPECT_EQ(book.rows[std::size_t(r) + 1][std::size_t(c)].value, kChangeRows[r][c]) << r << "," << c;
    }
}

TEST(ChangesWindow, NoWindowForAnUnreadableWorkbookACancelledChoiceOrNoStationRead)
{
    CompareFixture f;
    QFile notes(f.path(QStringLiteral("notes.xlsx")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    // The name ends in .xlsx but the content is plain text, so it is the content that must be
    // refused.
    notes.write("not a workbook");
    notes.close();
    EXPECT_EQ(f.compare_with(f.path(QStringLiteral("notes.xlsx"))), nullptr);
    ASSERT_EQ(f.boxes.boxes().size(), 1);
    EXPECT_EQ(f.boxes.boxes()[0].kind, BoxKind::Error);
    EXPECT_EQ(f.boxes.boxes()[0].text, QStringLiteral("无法读取“notes.xlsx”：不是xlsx工作簿"));

    f.boxes.clear();
    // Cancelling is no error: neither a window nor a message box may appear.
    EXPECT_EQ(f.compare_with(QString()), nullptr);
    EXPECT_EQ(f.boxes.boxes().size(), 0);

    // As at the start: no station read, no rows.
    f.window->station_name.clear();
    f.window->display_schedule_data({});
    // The workbook is a good one here, so the refusal comes from the missing station, and it is
    // reported as information and not as an error.
    EXPECT_EQ(f.compare_with(f.path(QStringLiteral("北京_列车信息.xlsx"))), nullptr);
    ASSERT_EQ(f.boxes.boxes().size(), 1);
    EXPECT_EQ(f.boxes.boxes()[0].kind, BoxKind::Information);
}

} // namespace
} // namespace ostrel
