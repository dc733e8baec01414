// SPDX-License-Identifier: MIT
#include "support/window_fixture.h"
#include "support/workbook_reader.h"
#include "window/find_bar.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace ostrel;
using ostrel::testing::ActiveWindowFixture;
using ostrel::testing::read_workbook;

namespace {

// Drives the table with mouse and keyboard and reads the clipboard back, to check which rows are
// copied and in what form, as tab-separated text and as HTML. Each test builds an ActiveWindow,
// which shows these four rows, focuses the table and empties the clipboard, so that nothing left
// by an earlier test can pass for a copy. The rows hold what a paste easily spoils: a number made
// of digits, 007, a tab inside a field and markup characters. The last test passes the HTML
// through LibreOffice Calc and so needs soffice to be installed.
const std::vector<TrainRecord> kStation = {
    TrainRecord{"G101", "始发车", "北京南", "上海虹桥", "----", "08:00"},
    TrainRecord{"1461", "过路车", "北京", "上海", "09:05", "09:12"},
    TrainRecord{"D5", "终到车", "天津", "北京南", "10:00", "----"},
    TrainRecord{"K7<&>", "过路车", "甲\t乙", "丙", "007", "11:00"},
};
const QString kHeadings = QStringLiteral("车次\t列车属性\t始发站\t终到站\t到点\t开点\n");

struct ActiveWindow : ActiveWindowFixture {
    ActiveWindow() : ActiveWindowFixture(kStation)
    {
        window->tree->setFocus();
        QGuiApplication::clipboard()->clear();
    }
    // Ctrl+click toggles a row and keeps the others, so a row named twice or already selected
    // would end up unselected. visualRect is in viewport coordinates, hence the click goes to the
    // viewport and not the tree.
    void select_rows(std::initializer_list<int> rows)
    {
        for (const int row : rows) {
            const QRect cell = window->tree->visualRect(window->tree->model()->index(row, 0));
            QTest::mouseClick(window->tree->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        }
    }
    // The clipboard owns this object and may replace it on the next copy, so fetch it again after
    // each one.
    static const QMimeData* clipboard() { return QGuiApplication::clipboard()->mimeData(); }
};

// Looks only at the widget's own actions and needs the exact text; gives null when there is none.
QAction* action_named(QWidget* widget, const QString& text)
{
    for (QAction* action : widget->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// LibreOffice Calc, headless, reads the HTML flavour with the import its paste uses, then saves it as a workbook
// for openpyxl to read the cells and their types back.
ostrel::testing::WorkbookContent paste_into_calc(const QString& html, const QTemporaryDir& dir)
{
    QFile pasted(dir.filePath(QStringLiteral("pasted.html")));
    EXPECT_TRUE(pasted.open(QIODevice::WriteOnly));
    pasted.write(html.toUtf8());
    // Closing flushes the file, which Calc could otherwise read incomplete.
    pasted.close();
    QProcess calc;
    calc.setWorkingDirectory(dir.path());
    // A profile of its own keeps the user's settings and a running LibreOffice out of the
    // conversion. The named filter matters because HTML would otherwise open as a text document,
    // not a sheet.
    calc.start(QStringLiteral("soffice"),
               {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                QStringLiteral("--headless"), QStringLiteral("--infilter=HTML (StarCalc)"),
                QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"), dir.path(),
                pasted.fileName()});
    EXPECT_TRUE(calc.waitForFinished(120000)) << "soffice did not finish";
    EXPECT_EQ(calc.exitCode(), 0) << calc.readAllStandardError().toStdString();
    return read_workbook(dir.filePath(QStringLiteral("pasted.xlsx")));
}

} // namespace

TEST(CopyRows, SelectedRowsAsTabSeparatedTextWithTheSheetsHeadingsInTheOrderShown)
{
    ActiveWindow f;
    // Clicked in the order 2, 0, yet G101 must come before D5 in the text.
    f.select_rows({2, 0});
    QTest::keyClick(f.window->tree, Qt::Key_C, Qt::ControlModifier);
    ASSERT_NE(f.clipboard(), nullptr);
    EXPECT_EQ(f.clipboard()->text(), kHeadings + QStringLiteral("G101\t始发车\t北京南\t上海虹桥\t----\t08:00\n"
                                                                "D5\t终到车\t天津\t北京南\t10:00\t----\n"));

    // A tab inside a field would start a new cell; the menu's 复制 does what Ctrl+C does.
    f.window->tree->clearSelection();
    // The rows selected before had to be cleared, since Ctrl+click would only have added this one.
    f.select_rows({3});
    QAction* copy = action_named(f.window->tree, QStringLiteral("复制"));
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    // In plain text <&> stays as it is; it is escaped only in the HTML.
    EXPECT_EQ(f.clipboard()->text(), kHeadings + QStringLiteral("K7<&>\t过路车\t甲 乙\t丙\t007\t11:00\n"));
}

TEST(CopyRows, SelectAllTakesTheShownRowsOnly)
{
    ActiveWindow f;
    QTest::keyClick(f.window->tree, Qt::Key_F, Qt::ControlModifier);
    // Leaves three of the four rows: 北京 occurs in a station of G101, 1461 and D5, but nowhere in
    // K7.
    f.window->find_bar->field->setText(QStringLiteral("北京"));
    // With the focus left in the find field, Ctrl+A would select its text and not the rows.
    f.window->tree->setFocus();
    QTest::keyClick(f.window->tree, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.window->tree, Qt::Key_C, Qt::ControlModifier);
    ASSERT_NE(f.clipboard(), nullptr);
    EXPECT_EQ(f.clipboard()->text(), kHeadings + QStringLiteral("G101\t始发车\t北京南\t上海虹桥\t----\t08:00\n"
                                                                "1461\t过路车\t北京\t上海\t09:05\t09:12\n"
                                                                "D5\t终到车\t天津\t北京南\t10:00\t----\n"));
    for (const char* text : {"查找…", "复制", "全选"})
        EXPECT_NE(action_named(f.window->tree, QString::fromUtf8(text)), nullptr) << text;
    // With this policy Qt builds the context menu from the widget's actions, so the loop above has
    // checked the menu's entries.
    EXPECT_EQ(f.window->tree->contextMenuPolicy(), Qt::ActionsContextMenu);

    // In the station entry, Ctrl+C and Ctrl+A stay the entry's own.
    f.window->entry_station->setText(QStringLiteral("北京西"));
    f.window->entry_station->setFocus();
    QTest::keyClick(f.window->entry_station, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.window->entry_station, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("北京西"));
}

TEST(CopyRows, PastedIntoASpreadsheetEveryFieldIsATextCellOfItsOwn)
{
    ActiveWindow f;
    QTest::keyClick(f.window->tree, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.window->tree, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = f.clipboard();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasText());
    ASSERT_TRUE(data->hasHtml());
    EXPECT_TRUE(data->html().contains(QStringLiteral("K7&lt;&amp;&gt;")));

    QTemporaryDir dir;
    const auto book = paste_into_calc(data->html(), dir);
    ASSERT_EQ(book.load_error, QString());
    ASSERT_EQ(book.rows.size(), kStation.size() + 1);
    for (std::size_t r = 0; r < book.rows.size(); ++r) {
        // Stops here on a missing column, before the loop below indexes the row.
        ASSERT_EQ(book.rows[r].size(), std::size_t(kColumnCount)) << "row " << r;
        for (int c = 0; c < kColumnCount; ++c) {
            // Row 0 of the sheet holds the headings, so sheet row r is train r − 1.
            std::string expected = r == 0 ? std::string(record_columns[std::size_t(c)])
                                          : std::string(fields(kStation[r - 1])[std::size_t(c)]);
            std::replace(expected.begin(), expected.end(), '\t', ' '); // HTML reads a tab as a space
            EXPECT_EQ(book.rows[r][c].value.toStdString(), expected) << "row " << r << " column " << c;
            // 1461, 09:05 and 007 stay text, as in the exported workbook.
            EXPECT_EQ(book.rows[r][c].type, QStringLiteral("s")) << "row " << r << " column " << c;
        }
    }
}
