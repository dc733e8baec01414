// SPDX-License-Identifier: MIT
#include "export/file_size_signal.h"
#include "model/line_ending.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/window_fixture.h"
#include "support/workbook_reader.h"
#include "window/find_bar.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace ostrel;
using ostrel::testing::contents;
using ostrel::testing::read_workbook;
using ostrel::testing::WindowFixture;
using ostrel::testing::WorkingFolder;

namespace {

// Exports land in the working directory, so each test gets its own.
struct ExportFixture : WindowFixture, WorkingFolder {
    // The tests read the boxes and files as soon as this returns, so the export has to be finished
    // within the click. WindowFixture is the first base, so the window is built before the working
    // folder and destroyed after it.
    void press_export() { QTest::mouseClick(window->btn_export, Qt::LeftButton); }
};

// Keeps only the text of the cells, so that a row compares with a plain list. Cell types are lost
// here and need a check of their own.
QStringList values(const std::vector<ostrel::testing::WorkbookCell>& row)
{
    QStringList texts;
    for (const auto& cell : row)
        texts.append(cell.value);
    return texts;
}

} // namespace

TEST(WindowExport, WritesTheViewByTrainNumberAndTheBoxTextAsTyped)
{
    ExportFixture f;
    // The rows are in neither of the two orders that matter below, by start station or by number,
    // so each order can be told from the input order.
    f.window->display_schedule_data({
        TrainRecord{"G9", "始发车", "北京南", "上海", "----", "09:00"},
        TrainRecord{"G10", "过路车", "天津", "上海", "10:00", "10:02"},
        TrainRecord{"1461", "终到车", "上海", "北京南", "11:00", "----"},
    });
    // The user sorts by another column and types into the box; neither changes what is written.
    QHeaderView* header = f.window->tree->header();
    // Clicks the heading of column 2, five pixels inside its left edge and at half height. Section
    // positions are relative to the header's viewport, so the click goes there and not to the
    // header.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    ASSERT_EQ(f.column(0), (QStringList{"1461", "G9", "G10"})); // 上海 < 北京南 < 天津
    f.window->info_text->setPlainText(QStringLiteral("第一行\n我的备注"));
    // The text in the entry becomes the start of both file names; no query is needed first.
    f.window->entry_station->setText(QStringLiteral("北京南"));
    f.press_export();

    ASSERT_EQ(f.boxes.boxes().size(), 1);
    EXPECT_EQ(f.boxes.boxes()[0].kind, BoxKind::Information);
    EXPECT_EQ(f.boxes.boxes()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(f.boxes.boxes()[0].text, QStringLiteral("导出成功！"));

    const auto book = read_workbook(f.path(QStringLiteral("北京南_列车信息.xlsx")));
    ASSERT_TRUE(book.load_error.isEmpty()) << book.load_error.toStdString();
    // A list of one name also rules out extra empty sheets.
    EXPECT_EQ(book.sheet_names, QStringList{"Sheet1"});
    // One heading row and three trains.
    ASSERT_EQ(book.rows.size(), 4u);
    // The fourth heading is 终到站 here, while the view's own heading for that column is 经到站.
    EXPECT_EQ(values(book.rows[0]), (QStringList{"车次", "列车属性", "始发站", "终到站", "到点", "开点"}));
    // The rows are ordered by train number as text: "1" sorts before "G", and "G10" before "G9"
    // because "1" is less than "9". The view showed 1461, G9, G10 at the time.
    EXPECT_EQ(values(book.rows[1]), (QStringList{"1461", "终到车", "上海", "北京南", "11:00", "----"}));
    EXPECT_EQ(values(book.rows[2]), (QStringList{"G10", "过路车", "天津", "上海", "10:00", "10:02"}));
    EXPECT_EQ(values(book.rows[3]), (QStringList{"G9", "始发车", "北京南", "上海", "----", "09:00"}));
    // 1461 is all digits but is stored as text: "s" is the workbook format's type for a shared
    // string.
    EXPECT_EQ(book.rows[1][0].type, QStringLiteral("s"));

    QFile text(f.path(QStringLiteral("北京南_信息.txt")));
    // Opened without the Text flag, so the line endings are compared byte for byte as written.
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray eol(kLineEnding.data(), static_cast<qsizetype>(kLineEnding.size()));
    // The box text had no newline at its end, yet the last line is followed by a line ending in
    // the file too.
    EXPECT_EQ(text.readAll(), QStringLiteral("第一行").toUtf8() + eol + QStringLiteral("我的备注").toUtf8() + eol);
}

TEST(WindowExport, AFailureShowsTheErrorBoxWithItsDescription)
{
    ExportFixture f;
    // The slash makes the name a path into a folder 上海, which does not exist in the fresh working
    // folder, so the file cannot be created.
    f.window->entry_station->setText(QStringLiteral("上海/虹桥"));
    f.press_export();
    ASSERT_EQ(f.boxes.boxes().size(), 1);
    EXPECT_EQ(f.boxes.boxes()[0].kind, BoxKind::Error);
    EXPECT_EQ(f.boxes.boxes()[0].title, QStringLiteral("错误"));
    // Only the fixed opening is compared, because the description after it depends on the error.
    EXPECT_TRUE(f.boxes.boxes()[0].text.startsWith(QStringLiteral("导出失败！\n错误信息: ")))
        << f.boxes.boxes()[0].text.toStdString();
    // Hidden entries are counted too, so a temporary file left behind by the failed export would
    // show.
    EXPECT_TRUE(QDir(f.folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(WindowExport, WhileFilteredWritesEveryRow)
{
    ExportFixture f;
    f.window->display_schedule_data({
        TrainRecord{"G9", "始发车", "北京南", "上海", "----", "09:00"},
        TrainRecord{"D3", "过路车", "天津", "上海", "10:00", "10:02"},
        TrainRecord{"1461", "终到车", "上海", "北京南", "11:00", "----"},
    });
    f.window->open_find_bar();
    f.window->find_bar->field->setText(QStringLiteral("G9"));
    // Asserted before the export, so that the export surely runs while two of the three rows are
    // hidden.
    ASSERT_EQ(f.window->tree->shown_rows(), QList<QStringList>{f.row(0)}); // D3 and 1461 hidden
    f.window->entry_station->setText(QStringLiteral("北京南"));
    f.press_export();

    ASSERT_EQ(f.boxes.boxes().size(), 1);
    EXPECT_EQ(f.boxes.boxes()[0].text, QStringLiteral("导出成功！"));
    const auto book = read_workbook(f.path(QStringLiteral("北京南_列车信息.xlsx")));
    ASSERT_TRUE(book.load_error.isEmpty()) << book.load_error.toStdString();
    // The heading and all three trains, in number order again: 1461, D3, G9.
    ASSERT_EQ(book.rows.size(), 4u);
    EXPECT_EQ(values(book.rows[1])[0], QStringLiteral("1461"));
    EXPECT_EQ(values(book.rows[2])[0], QStringLiteral("D3"));
    EXPECT_EQ(values(book.rows[3])[0], QStringLiteral("G9"));
}

// The program ignores the file-size signal at start-up; this child does the same, then exports under a limit.
TEST(WindowExport, AFileSizeLimitShowsTheErrorBoxAndKeepsTheEarlierFiles)
{
    // The limit would stay in force for the rest of the test process, so it is set in a child. The
    // child only collects facts into a byte array, and the parent does the checking.
    const std::optional<QByteArray> report = ostrel::testing::run_in_child([] {
        // By default the signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that the export can report, so this must come before the
        // limited export.
        ostrel::ignore_file_size_signal();
        ExportFixture f;
        f.window->entry_station->setText(QStringLiteral("北京"));
        f.window->display_schedule_data({TrainRecord{"G1", "过路车", "甲", "乙", "08:00", "08:02"}});
        f.window->info_text->setPlainText(QStringLiteral("old"));
        f.press_export();
        // Both files are read back after a first export without a limit; they are what must
        // survive the second one.
        const QByteArray old_workbook = contents(f.path(QStringLiteral("北京_列车信息.xlsx")));
        const QByteArray old_text = contents(f.path(QStringLiteral("北京_信息.txt")));

        std::vector<TrainRecord> many;
        // The multiplications give each row different station texts, which leaves the compressed
        // workbook less to shrink. For i = 10 the second one is 1047290 % 1000003 = 47287. The
        // largest product, 3999 * 104729, is about 419 million and still fits an int.
        for (int i = 0; i < 4000; ++i)
            many.push_back(TrainRecord{"G" + std::to_string(i), "过路车", std::to_string(i * 7919 % 100003),
                                       std::to_string(i * 104729 % 1000003), std::to_string(i), "08:02"});
        f.window->display_schedule_data(many);
        // 64 KiB for any one file, as both soft and hard limit. It is set only after the first
        // export, which had to succeed.
        const rlimit limit{64 * 1024, 64 * 1024};
        // The mark lets the parent tell a system that refuses the limit from an export that went
        // wrong.
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return QByteArray("-");
        f.press_export();

        QByteArray out;
        QDataStream stream(&out, QIODevice::WriteOnly);
        QStringList boxes;
        for (const Box& box : f.boxes.boxes())
            boxes.append(QString::number(int(box.kind)) + u'|' + box.title + u'|' + box.text);
        // The order written here, boxes, two flags, then entries, must match the order in which
        // the parent reads them.
        stream << boxes << (contents(f.path(QStringLiteral("北京_列车信息.xlsx"))) == old_workbook)
               << (contents(f.path(QStringLiteral("北京_信息.txt"))) == old_text)
               << QDir(f.folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        return out;
    });
    // No report at all means that the child did not live to return one.
    ASSERT_TRUE(report.has_value()) << "the export killed the process";
    ASSERT_NE(*report, QByteArray("-")) << "no file-size limit could be set";
    QDataStream stream(*report);
    QStringList boxes, entries;
    bool workbook_kept = false, text_kept = false;
    stream >> boxes >> workbook_kept >> text_kept >> entries;
    // The first box belongs to the unlimited export and the second to the limited one.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], QString::number(int(BoxKind::Information)) + QStringLiteral("|提示|导出成功！"));
    EXPECT_TRUE(
        boxes[1].startsWith(QString::number(int(BoxKind::Error)) + QStringLiteral("|错误|导出失败！\n错误信息: ")))
        << boxes[1].toStdString();
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("北京_列车信息.xlsx"))) << boxes[1].toStdString();
    EXPECT_TRUE(workbook_kept);
    EXPECT_TRUE(text_kept);
    // Just the two earlier files, with no partial or temporary one. The list is sorted by name,
    // and 信 comes before 列 by code point.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("北京_信息.txt"), QStringLiteral("北京_列车信息.xlsx")}));
}
