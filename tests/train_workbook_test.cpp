// SPDX-License-Identifier: MIT
#include "compare/train_workbook_reader.h"
#include "export/exporter.h"
#include "support/workbook_reader.h"
#include "support/zip_package.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::inline_row;
using testing::minimal_workbook;
using testing::write_package;

// Tests read_train_workbook from both sides: lists it must return whole, and files it must refuse
// with a message and no records. Good input comes from export_schedule, from LibreOffice saving
// such a file or a CSV again, and from XML put together by hand; refused input is mostly hand-made
// packages with one thing wrong. The hand-made sheets start from these headings, which the reader
// expects in row 1. Each test works in its own temporary directory, so none depends on another.
const std::vector<std::string> kHeadings(record_columns.begin(), record_columns.end());

// Relies on SheetRow and TrainRecord holding the six columns in the same order, that of the
// headings.
TrainRecord record(const SheetRow& row)
{
    return {row[0], row[1], row[2], row[3], row[4], row[5]};
}

// Each row carries something a round trip could lose: a train number made of digits, empty times,
// a literal "_x0041_" that looks like an escape, XML's special characters, and a character that
// takes two UTF-16 units.
std::vector<SheetRow> sample_rows()
{
    return {
        {"G1", "过路车", "北京南", "上海虹桥", "08:00", "08:05"},
        {"1461", "始发车", "北京", "上海", "", "23:59"},
        {"K_x0041_", "终到车", "A&B<站>", "北京", "00:03", ""},
        {"D9", "过路车", "𠀀站", "Ｇ站", "12:30", "12:31"},
    };
}

// Runs LibreOffice Calc headless: input converted to .xlsx in out_dir, CSV read as typed values (numbers, times).
bool save_again_with_calc(const QString& input, const QString& out_dir, const QString& profile, bool from_csv)
{
    // A profile of its own keeps the run apart from the user's settings and from a LibreOffice
    // already open.
    QStringList arguments = {QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--headless")};
    if (from_csv)
        arguments << QStringLiteral("--infilter=CSV:44,34,76,1,,1033,false,true");
    arguments << QStringLiteral("--convert-to") << QStringLiteral("xlsx") << QStringLiteral("--outdir") << out_dir
              << input;
    QProcess calc;
    calc.start(QStringLiteral("soffice"), arguments);
    // False also covers a program that could not be started and one still running after four
    // minutes, which QProcess's destructor then kills.
    return calc.waitForFinished(240000) && calc.exitCode() == 0;
}

TEST(TrainWorkbook, ReadsBackWhatTheExportWrote)
{
    QTemporaryDir dir;
    ASSERT_EQ(export_schedule(dir.path(), QStringLiteral("北京"), sample_rows(), {}), std::nullopt);
    const TrainWorkbook read = read_train_workbook(dir.filePath(QStringLiteral("北京_列车信息.xlsx")));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    std::vector<TrainRecord> expected;
    // The expected list passes through station_rows too, so the comparison uses its rows and their
    // order, not those of the sample.
    for (const SheetRow& row : station_rows(sample_rows()).rows)
        expected.push_back(record(row));
    EXPECT_EQ(read.records, expected);
}

// Calc keeps Ostrel's text cells as shared strings; a list typed or pasted into Calc stores 1461 as a number and
// 09:05 as a time, which must read as the texts Ostrel would have written.
TEST(TrainWorkbook, ReadsWorkbooksSavedAgainByLibreOfficeCalc)
{
    QTemporaryDir dir;
    // Calc keeps the base name of its input, so writing into the same directory would replace the
    // exported workbook.
    const QString saved = dir.filePath(QStringLiteral("saved"));
    ASSERT_EQ(export_schedule(dir.path(), QStringLiteral("北京"), sample_rows(), {}), std::nullopt);
    QFile csv(dir.filePath(QStringLiteral("typed.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // Midnight is stored as the number 0, so the last row checks that 00:00 is not mistaken for
    // the blank time beside it.
    csv.write("车次,列车属性,始发站,终到站,到点,开点\n1461,过路车,北京,上海,09:05,23:59\nG2,始发车,北京,上海,,00:00\n");
    csv.close();
    const QString profile = dir.filePath(QStringLiteral("profile"));
    ASSERT_TRUE(save_again_with_calc(dir.filePath(QStringLiteral("北京_列车信息.xlsx")), saved, profile, false));
    ASSERT_TRUE(save_again_with_calc(csv.fileName(), saved, profile, true));

    const TrainWorkbook resaved = read_train_workbook(saved + QStringLiteral("/北京_列车信息.xlsx"));
    ASSERT_TRUE(resaved.ok()) << resaved.error.toStdString();
    std::vector<TrainRecord> expected;
    for (const SheetRow& row : station_rows(sample_rows()).rows)
        expected.push_back(record(row));
    EXPECT_EQ(resaved.records, expected);

    const QString typed_path = saved + QStringLiteral("/typed.xlsx");
    const testing::WorkbookContent typed_cells = testing::read_workbook(typed_path);
    // Stops here on a wrong row count, as the next lines index into the rows.
    ASSERT_EQ(typed_cells.rows.size(), 3u);
    EXPECT_EQ(typed_cells.rows[1][0].type, "n"); // the fixture holds what it claims: a number and times
    EXPECT_NE(typed_cells.rows[1][4].type, "s");
    const TrainWorkbook typed = read_train_workbook(typed_path);
    ASSERT_TRUE(typed.ok()) << typed.error.toStdString();
    EXPECT_EQ(typed.records, (std::vector<TrainRecord>{{"1461", "过路车", "北京", "上海", "09:05", "23:59"},
                                                       {"G2", "始发车", "北京", "上海", "", "00:00"}}));
}

TEST(TrainWorkbook, ReadsInlineAndRichStringsNumbersAndDatesAsSpreadsheetsStoreThem)
{
    // Index 1 joins two formatted runs into 北京西 and must leave out the phonetic text; index 2 is
    // an empty string.
    const QByteArray strings = "<si><t>过路车</t></si>"
                               "<si><r><t>北京</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">西</t></r>"
                               "<rPh sb=\"0\" eb=\"1\"><t>bei jing</t></rPh></si><si/>";
    // The package has no styles part, so times must be recognised without a number format:
    // 0.999305555555556 of 1440 minutes is 1439, or 23:59. The date-time keeps only its 09:05, and
    // the 7 in the seventh column is dropped.
    const QByteArray rows =
        inline_row(1, kHeadings) +
        // Cells without references, a formula's text, a date-time, a time, a column beyond the list.
        "<row><c><v>1461</v></c><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c>"
        "<c t=\"str\"><f>\"上\"&amp;\"海\"</f><v>上海</v></c><c t=\"d\"><v>1899-12-30T09:05:00</v></c>"
        "<c s=\"3\"><v>0.999305555555556</v></c><c><v>7</v></c></row>"
        // A formatted empty row, then one whose cells escape characters as Excel does.
        "<row r=\"5\"><c r=\"A5\" s=\"1\"/><c r=\"B5\" t=\"s\"><v>2</v></c></row>" +
        inline_row(6, {"K_x005F_x0041_", "终到车", "A_x0009_B", "北京", "45000.5", "8"});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.xlsx"));
    ASSERT_TRUE(write_package(path, minimal_workbook(rows, strings)));
    const TrainWorkbook read = read_train_workbook(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    // Row 5 has no text and yields no record. In row 6 "_x005F_" becomes "_", and the result is
    // not decoded a second time, which would give KA; 45000.5 is a string there, so it stays as
    // written.
    EXPECT_EQ(read.records, (std::vector<TrainRecord>{{"1461", "过路车", "北京西", "上海", "09:05", "23:59"},
                                                      {"K_x0041_", "终到车", "A\tB", "北京", "45000.5", "8"}}));
}

TEST(TrainWorkbook, RefusesWhatIsNoTrainListWithoutReadingHalf)
{
    const QByteArray heading = inline_row(1, kHeadings);
    const QByteArray good = inline_row(2, {"G1", "过路车", "北京", "上海", "08:00", "08:05"});
    std::vector<std::string> other_headings = kHeadings;
    other_headings[3] = "经到站";
    struct Case {
        const char* name;
        testing::PackageParts parts;
        const char* reason;
    };
    testing::PackageParts without_workbook = minimal_workbook(heading + good);
    // Removes xl/workbook.xml, the first part in the list.
    without_workbook.erase(without_workbook.begin());
    const QByteArray doctype = "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                               "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><sst><si><t>&b;</t></si></sst>";
    // The "<si/>" is there to make minimal_workbook add a shared strings part, which is then last
    // and gets replaced.
    testing::PackageParts entity_strings = minimal_workbook(heading + good, "<si/>");
    entity_strings.back().second = doctype;
    testing::PackageParts truncated = minimal_workbook(heading + good);
    // Cuts 20 of the 24 characters of the two closing tags, so the rows themselves are whole and
    // the damage shows only after them.
    truncated.back().second.chop(20);
    // The limits are passed by one: row 1048577 after the last possible 1048576, and 32768
    // characters against 32767. In the shared string the escape decodes to the single character
    // that goes over. Each reason is only a part of the expected message.
    const Case cases[] = {
        {"package without a workbook", without_workbook, "不是xlsx工作簿（缺少xl/workbook.xml）"},
        {"other headings", minimal_workbook(inline_row(1, other_headings) + good), "第一行应为“车次、列车属性"},
        {"headings below row 1", minimal_workbook(inline_row(2, kHeadings) + inline_row(3, kHeadings)), "第一行应为"},
        {"empty sheet", minimal_workbook({}), "第一行应为"},
        {"bad type after a good row",
         minimal_workbook(heading + good + inline_row(3, {"G2", "动车", "北京", "上海", "", ""})),
         "第3行的列车属性“动车”不是始发车、终到车或过路车"},
        {"no train number", minimal_workbook(heading + inline_row(2, {"", "过路车", "北京"})), "第2行没有车次"},
        {"missing shared string",
         minimal_workbook(heading + "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row>", "<si><t>G1</t></si>"),
         "第2行的单元格引用了不存在的字符串"},
        {"document type declaration", entity_strings, "文档类型声明（xl/sharedStrings.xml）"},
        {"truncated sheet", truncated, "工作簿已损坏（xl/worksheets/sheet1.xml）"},
        {"row beyond a sheet", minimal_workbook(heading + inline_row(1048577, {"G1", "过路车"})), "行号有误"},
        {"rows out of order", minimal_workbook(heading + good + inline_row(2, {"G1", "过路车"})), "行号有误"},
        {"cell over Excel's limit",
         minimal_workbook(heading + inline_row(2, {"G1", "过路车", std::string(32768, 'x')})),
         "单元格超过Excel上限32767个字符"},
        {"shared string over Excel's limit",
         minimal_workbook(heading + good, "<si><t>" + QByteArray(32767, 'x') + "_x0041_</t></si>"),
         "单元格超过Excel上限32767个字符"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("车站_列车信息.xlsx"));
        QFile::remove(path);
        ASSERT_TRUE(write_package(path, c.parts)) << c.name;
        const TrainWorkbook read = read_train_workbook(path);
        // Holds even where a good row comes before the bad one: a list is returned whole or not at
        // all.
        EXPECT_TRUE(read.records.empty()) << c.name;
        EXPECT_TRUE(read.error.startsWith(QStringLiteral("无法读取“车站_列车信息.xlsx”："))) << c.name;
        EXPECT_TRUE(read.error.contains(QString::fromUtf8(c.reason))) << c.name << ": " << read.error.toStdString();
    }
    // This overload takes the bytes themselves, and the name serves for the message.
    const TrainWorkbook text = read_train_workbook(QByteArray("车次,列车属性\n"), QStringLiteral("a.xlsx"));
    EXPECT_EQ(text.error, QStringLiteral("无法读取“a.xlsx”：不是xlsx工作簿"));
    const TrainWorkbook missing = read_train_workbook(dir.filePath(QStringLiteral("无此文件.xlsx")));
    EXPECT_TRUE(missing.error.startsWith(QStringLiteral("无法打开“无此文件.xlsx”："))) << missing.error.toStdString();
}

// 64 MiB of blank space deflates to some 64 KiB; the reader stops at its bound instead of unpacking it all.
TEST(TrainWorkbook, RefusesAZipBomb)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bomb.xlsx"));
    // Blanks between elements are valid XML, so only the unpacked size, 65 MiB and the heading,
    // can get this sheet refused.
    ASSERT_TRUE(write_package(path, minimal_workbook(inline_row(1, kHeadings) + QByteArray(65 << 20, ' '))));
    EXPECT_LT(QFile(path).size(), 1 << 20);
    const TrainWorkbook read = read_train_workbook(path);
    EXPECT_TRUE(read.records.empty());
    EXPECT_EQ(read.error,
              QStringLiteral("无法读取“bomb.xlsx”：工作簿中的xl/worksheets/sheet1.xml解压后超过64 MB，不予读取"));
}

// One shared string of a cell's full length, referenced by four cells of every row: a 30 KB file whose list would
// take gigabytes if each row kept its copies.
TEST(TrainWorkbook, RefusesAListWhoseTextOutgrowsItsBound)
{
    // Cells carry no references and take columns A to F by position: string 1 is the train number,
    // 2 the type, and 0 the long text. At 32767 characters that text still passes the limit for a
    // single cell.
    const auto workbook = [](int rows) {
        QByteArray data = inline_row(1, kHeadings);
        for (int row = 2; row < rows + 2; ++row) {
            data += "<row r=\"" + QByteArray::number(row) + "\"><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c>";
            for (int column = 0; column < 4; ++column)
                data += "<c t=\"s\"><v>0</v></c>";
            data += "</row>";
        }
        return minimal_workbook(data, "<si><t>" + QByteArray(32767, 'x') +
                                          "</t></si><si><t>G1</t></si>"
                                          "<si><t>过路车</t></si>");
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("长_列车信息.xlsx"));
    // A row holds 4 × 32767 + 5 = 131073 characters, so 600 rows come to 78,643,800, over the
    // 67,108,864 of 64 MiB. The sheet's own XML stays far below the unpacking bound, so the
    // refusal comes from the text.
    ASSERT_TRUE(write_package(path, workbook(600)));
    EXPECT_LT(QFile(path).size(), 64 << 10);
    const TrainWorkbook read = read_train_workbook(path);
    EXPECT_TRUE(read.records.empty());
    EXPECT_EQ(read.error, QStringLiteral("无法读取“长_列车信息.xlsx”：列车信息的文字超过64 MB，不予读取"));

    // Just under the bound, the same rows are a list.
    ASSERT_TRUE(QFile::remove(path) && write_package(path, workbook(500)));
    // 500 rows come to 65,536,500 characters, which fit.
    const TrainWorkbook under = read_train_workbook(path);
    ASSERT_TRUE(under.ok()) << under.error.toStdString();
    EXPECT_EQ(under.records.size(), 500u);
}

} // namespace
} // namespace ostrel
