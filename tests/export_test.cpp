// SPDX-License-Identifier: MIT
#include "export/exporter.h"
#include "export/file_size_signal.h"
#include "export/zip_device.h"
#include "model/line_ending.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/workbook_reader.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using ostrel::export_failure_message;
using ostrel::export_schedule;
using ostrel::kLineEnding;
using ostrel::SheetRow;
using ostrel::testing::contents;
using ostrel::testing::entries;
using ostrel::testing::read_workbook;
using ostrel::testing::run_in_child;
using ostrel::testing::WorkbookContent;

namespace {

// These two names are the default entry "北京" of ExportDir::run followed by the exporter's fixed
// endings, so a change to that default must be made here as well.
const QString kWorkbook = QStringLiteral("北京_列车信息.xlsx");
const QString kTextFile = QStringLiteral("北京_信息.txt");
// The whole message expected when a write is refused for lack of permission. Other failures are
// shown as "错误信息: " followed by the failure text.
const QString kCloseWorkbookMessage = QStringLiteral("导出失败！\n请关闭现有Excel表格后再行导出！");

// Fields stand in column order: number, kind, start, terminus, arrival, departure. Two trains made
// with the same start differ in their number alone, so the export treats them as duplicates and
// marks them with notes and fills.
SheetRow train(const std::string& number, const std::string& start = "北京南")
{
    return {number, "过路车", start, "上海虹桥", "08:00", "08:05"};
}

// The line ending follows the last text too: lines({"old"}) is "old" plus one ending, and an empty
// list gives an empty string.
std::string lines(std::initializer_list<std::string_view> texts)
{
    std::string joined;
    for (const std::string_view text : texts)
        joined += std::string(text) + std::string(kLineEnding);
    return joined;
}

// The heading row, then rows; every value a text cell, an empty value a blank cell.
void expect_sheet(const WorkbookContent& book, const std::vector<SheetRow>& rows)
{
    // A failed ASSERT leaves this helper but not the test that called it, so a caller that goes on
    // to index book.rows has to check the size again itself.
    ASSERT_EQ(book.load_error, QString());
    ASSERT_EQ(book.bad_parts, QStringList());
    EXPECT_EQ(book.sheet_names, QStringList{QStringLiteral("Sheet1")});
    // The extra row is the heading. This must hold before the loop, which reads rows[r - 1] for
    // each row of the sheet below the heading.
    ASSERT_EQ(book.rows.size(), rows.size() + 1);
    for (std::size_t r = 0; r < book.rows.size(); ++r) {
        ASSERT_EQ(book.rows[r].size(), std::size_t(ostrel::kColumnCount)) << "row " << r + 1;
        for (int c = 0; c < ostrel::kColumnCount; ++c) {
            const std::string expected = r == 0 ? std::string(ostrel::record_columns[c]) : rows[r - 1][c];
            EXPECT_EQ(book.rows[r][c].value.toStdString(), expected) << "row " << r + 1 << " column " << c + 1;
            // A blank cell is reported as type "n", the same type a number has. A number text such
            // as "1234" must therefore come back as "s", or it was stored as a numeric value.
            EXPECT_EQ(book.rows[r][c].type, expected.empty() ? "n" : "s") << "row " << r + 1 << " column " << c + 1;
        }
    }
}

// An export folder of its own for one test or one case. QTemporaryDir deletes it with the object,
// so the results have to be read while the ExportDir is alive.
struct ExportDir {
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    // Returns the exporter's failure text, or nullopt when both files were written.
    std::optional<std::string> run(const std::vector<SheetRow>& rows, const QString& info = {},
                                   const QString& entry = QStringLiteral("北京")) const
    {
        return export_schedule(dir.path(), entry, rows, info);
    }
};

// What a child process reports back: whether it could take its role, and the export's outcome.
struct ChildOutcome {
    // Stays false as well when the child died or sent nothing. Assert it before looking at
    // `failure`, whose nullopt would otherwise pass for a successful export.
    bool set_up = false;
    std::optional<std::string> failure;
};

// Runs the export in a forked child after `set_up` (limits, identity), which cannot touch the test process.
ChildOutcome export_in_child(const std::function<bool()>& set_up, const ExportDir& out,
                             const std::vector<SheetRow>& rows, const QString& info)
{
    // The report is a one-byte tag and a text: "-" when the role could not be taken, "S" for
    // success, "F" with the failure after it, as in "FPermission denied: '...'". Variables changed
    // in the child are lost to the parent, while the files it writes into `out` remain on disk for
    // the test to read.
    const std::optional<QByteArray> report = ostrel::testing::run_in_child([&]() -> QByteArray {
        if (!set_up())
            return "-";
        const auto failure = out.run(rows, info);
        return failure ? "F" + QByteArray::fromStdString(*failure) : "S";
    });
    // The emptiness check has to come first, since at(0) needs at least one byte.
    if (!report || report->isEmpty() || report->at(0) == '-')
        return {};
    // The tag decides, not the text, so a failure with an empty message would still count as a
    // failure.
    return {true, report->at(0) == 'F' ? std::optional(report->mid(1).toStdString()) : std::nullopt};
}

// Three duplicate groups and a row one minute off one of them, in page order. The routes are visited 北京, 广州, 天津
// and reported the other way round (by second numbers C1, E1, G3), and the sheet orders the rows by number.
const std::vector<SheetRow> kMarkedRows = {
    {"T6", "过路车", "北京", "上海", "08:00", "08:05"},  {"C2", "过路车", "天津", "广州", "09:00", ""},
    {"G3", "始发车", "北京", "上海", "08:00", "08:05"},  {"D1", "过路车", "北京", "上海", "08:00", "08:06"},
    {"C1", "终到车", "天津", "广州", "09:00", ""},       {"E2", "过路车", "广州", "深圳", "10:00", "10:05"},
    {"G20", "过路车", "北京", "上海", "08:00", "08:05"}, {"E1", "过路车", "广州", "深圳", "10:00", "10:05"},
};

// A fill as openpyxl gives it, "AARRGGBB".
QColor fill_colour(const QString& argb)
{
    // Dropping the first two digits ignores alpha: "FF102030" becomes "#102030". An empty fill
    // leaves just "#", which gives an invalid QColor that the caller can test for.
    return QColor(u'#' + argb.right(6));
}

// Grey as a black-and-white printer renders the colour, 0 black to 255 white.
double printed_grey(const QColor& colour)
{
    // The weights add up to 1, so white stays 255, while pure blue comes out as dark as 0.114 *
    // 255, about 29.
    return 0.299 * colour.red() + 0.587 * colour.green() + 0.114 * colour.blue();
}

} // namespace

TEST(Export, WritesRowsByTrainNumberAsTextCellsAndTheInfoText)
{
    // Enough rows with equal numbers that an unstable sort would scramble them.
    std::vector<SheetRow> rows = {train("🚄1"), train("G9"), train("1234"), train("Ｇ1")};
    // Collects the rows of K0, K1 and K2 in input order, which is the order a stable sort has to
    // keep within each number.
    std::vector<SheetRow> equal_numbers[3];
    for (int i = 0; i < 30; ++i) {
        // The number repeats every three rows but the start is different in each, so two swapped
        // rows of the same number show up in the comparison.
        SheetRow row = train("K" + std::to_string(i % 3), "站" + std::to_string(i));
        rows.push_back(row);
        equal_numbers[i % 3].push_back(row);
    }
    // The expected order below finds this row and the next by their distance from the end: G10 is
    // at size() - 2 and 0123 at size() - 1.
    rows.push_back(train("G10"));
    rows.push_back({"0123", "始发车", "北京", "天津", "", "09:00"});
    // Bare "\n" breaks, one of them making an empty line. In the text file each becomes
    // kLineEnding, the empty line is kept and the last line gets an ending too.
    const QString info =
        QStringLiteral("经检测，【K1】,【K2】可能是同一趟列车的不同车次，请导出后进入Excel表格中进行排查。\n"
                       "用户写的\n\n最后一行");
    ExportDir out;

    ASSERT_EQ(out.run(rows, info), std::nullopt);

    // Code-point order: digits, Latin capitals (G10 before G9), U+FF27, then U+1F684 beyond U+FFFF.
    std::vector<SheetRow> expected = {rows[rows.size() - 1], rows[2], rows[rows.size() - 2], rows[1]};
    // K0 comes first with 站0, 站3, 站6 and so on, then K1 and K2 in the same way.
    for (const auto& group : equal_numbers)
        expected.insert(expected.end(), group.begin(), group.end());
    // Full-width Ｇ (U+FF27) goes before the train emoji (U+1F684). A comparison by UTF-16 units
    // would swap them, because the emoji starts with the surrogate D83D, which is below FF27.
    expected.push_back(rows[3]);
    expected.push_back(rows[0]);
    expect_sheet(read_workbook(out.path(kWorkbook)), expected);
    EXPECT_EQ(contents(out.path(kTextFile)).toStdString(),
              lines({"经检测，【K1】,【K2】可能是同一趟列车的不同车次，请导出后进入Excel表格中进行排查。", "用户写的",
                     "", "最后一行"}));
    // The full listing is compared, so a scratch file left in the folder fails the test as well.
    EXPECT_EQ(entries(out.dir.path()), (QStringList{kTextFile, kWorkbook}));
}

TEST(Export, SheetHasFilterFrozenHeadingFittedWidthsAndNoNumberWarning)
{
    ExportDir out;
    // Six wide characters and twelve narrow ones take the same room, narrow ones outside the BMP too.
    ASSERT_EQ(out.run({{"G1", "过路车", "乌鲁木齐南站", "Urumqi South", "𝐀𝐁𝐂𝐃𝐄𝐅𝐆𝐇𝐈𝐉𝐊𝐋", "08:05"}, train("G2")}),
              std::nullopt);

    const WorkbookContent book = read_workbook(out.path(kWorkbook));
    ASSERT_EQ(book.load_error, QString());
    // Panes frozen at A2 keep row 1, the heading, in view.
    EXPECT_EQ(book.freeze_panes, "A2");
    // Six columns, and three rows: the heading and the two trains.
    EXPECT_EQ(book.auto_filter, "A1:F3");
    ASSERT_EQ(book.ignored_errors.size(), 1u);
    EXPECT_EQ(book.ignored_errors[0].value("numberStoredAsText"), "1");
    // The range covers the largest sheet the xlsx format allows, so it does not depend on how many
    // rows were exported.
    EXPECT_EQ(book.ignored_errors[0].value("sqref"), "A1:XFD1048576");
    const auto& width = book.column_widths;
    ASSERT_EQ(width.size(), 6u);
    // C holds six Chinese characters, D twelve Latin ones and E twelve letters beyond U+FFFF. E is
    // 24 UTF-16 units or 48 UTF-8 bytes long, so a width counted in either would make it wider
    // than the other two.
    EXPECT_DOUBLE_EQ(width.at("C"), width.at("D"));
    EXPECT_DOUBLE_EQ(width.at("C"), width.at("E"));
    // The text takes 12 narrow characters of room, and the bounds leave less than 4 for padding.
    EXPECT_GT(width.at("C"), 12);
    EXPECT_LT(width.at("C"), 16);
    EXPECT_GT(width.at("C"), width.at("F"));
    EXPECT_GT(width.at("F"), 6); // the heading "开点" with room for the filter button
}

TEST(Export, FillsEachDuplicateGroupInTurnAndNotesTheOtherNumbersOnEachTrain)
{
    ExportDir out;
    ASSERT_EQ(out.run(kMarkedRows), std::nullopt);

    const WorkbookContent book = read_workbook(out.path(kWorkbook));
    const std::vector<SheetRow>& page = kMarkedRows;
    // Page positions in number order: C1, C2, D1, E1, E2, G20, G3, T6. G20 precedes G3 because
    // numbers are compared character by character.
    expect_sheet(book, {page[4], page[1], page[3], page[7], page[5], page[6], page[2], page[0]});
    // `expected` has nine entries, one for the heading and eight for the trains, and the loop
    // below indexes it by sheet row. The same check inside expect_sheet cannot stop this test.
    ASSERT_EQ(book.rows.size(), 9u);
    const QString same = QStringLiteral("的始发站、终到站、到点和开点都相同");
    // One entry per sheet row, heading first. The groups are reported as C1, E1, G3, so their
    // turns are 0, 1 and 0 again, the third group reusing the first tint. D1 leaves at 08:06
    // instead of 08:05 and belongs to none.
    const struct {
        int tint; // the group's place in the report, in turns of two; -1 for none
        QString note;
    } expected[] = {
        {-1, ""},
        {0, "与C2" + same},
        {0, "与C1" + same},
        {-1, ""},
        {1, "与E2" + same},
        {1, "与E1" + same},
        {0, "与G3、T6" + same},
        {0, "与G20、T6" + same},
        {0, "与G20、G3" + same},
    };
    // The colour of each turn is taken from the first cell met in it, and later cells must match.
    // C1's number cell thus sets the tint that C2, G20, G3 and T6 are held to, without exact
    // colours written into the test.
    QString tints[2];
    for (std::size_t r = 0; r < book.rows.size(); ++r) {
        const auto& cells = book.rows[r];
        EXPECT_EQ(cells[0].note, expected[r].note) << "row " << r + 1;
        for (int c = 0; c < ostrel::kColumnCount; ++c) {
            // Notes belong to the number column; the other five cells must have none.
            EXPECT_TRUE(c == 0 || cells[c].note.isEmpty()) << "row " << r + 1 << " column " << c + 1;
            if (expected[r].tint < 0) {
                EXPECT_EQ(cells[c].fill, "") << "row " << r + 1 << " column " << c + 1;
                continue;
            }
            QString& tint = tints[expected[r].tint];
            if (tint.isEmpty())
                tint = cells[c].fill;
            EXPECT_EQ(cells[c].fill, tint) << "row " << r + 1 << " column " << c + 1;
        }
    }
    const QColor amber = fill_colour(tints[0]);
    const QColor blue = fill_colour(tints[1]);
    // Also catches a turn whose cells had no fill at all: its tint stays empty and gives an
    // invalid colour.
    ASSERT_TRUE(amber.isValid() && blue.isValid()) << tints[0].toStdString() << " " << tints[1].toStdString();
    // The window's hues in the window's turn: amber for the first group, blue for the second.
    EXPECT_GT(amber.red(), amber.blue());
    EXPECT_GT(blue.blue(), blue.red());
    // Printed in black and white, each is a light grey still apart from the white paper.
    for (const QColor& tint : {amber, blue}) {
        // With the line below, the grey has to lie between 191.25 and 224.4: darker than paper,
        // yet light enough to keep the text readable.
        EXPECT_LE(printed_grey(tint), 0.88 * 255) << tint.name().toStdString();
        EXPECT_GE(printed_grey(tint), 0.75 * 255) << tint.name().toStdString();
    }
}

TEST(Export, MarkedWorkbookOpensInCalcAndConvertsToPdf)
{
    ExportDir out;
    ASSERT_EQ(out.run(kMarkedRows), std::nullopt);
    QTemporaryDir pdf_dir;
    QProcess calc;
    // A profile inside the temporary folder keeps this run apart from the user's own LibreOffice
    // profile and from an instance already using it.
    calc.start(QStringLiteral("soffice"),
               {QStringLiteral("-env:UserInstallation=file://") + pdf_dir.filePath(QStringLiteral("profile")),
                QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                QStringLiteral("--outdir"), pdf_dir.path(), out.path(kWorkbook)});
    // Waits up to two minutes. The result is false too when soffice could not be started, for
    // example because it is not installed.
    ASSERT_TRUE(calc.waitForFinished(120000)) << "soffice did not finish";
    const QString errors = QString::fromUtf8(calc.readAllStandardError());
    EXPECT_EQ(calc.exitCode(), 0) << errors.toStdString();
    // The exit code is not relied on alone: the error output and the PDF itself are checked as
    // well.
    EXPECT_FALSE(errors.contains(QStringLiteral("Error"))) << errors.toStdString();
    // The converter keeps the workbook's base name and changes the extension. "%PDF" is the
    // signature a PDF file begins with.
    EXPECT_TRUE(contents(pdf_dir.filePath(QStringLiteral("北京_列车信息.pdf"))).startsWith("%PDF"));
}

TEST(Export, EmptyViewAndEntryGiveHeadingAndOneLineBreak)
{
    ExportDir out;

    // The third argument replaces the default entry with an empty one, so the file names consist
    // of their fixed endings alone.
    ASSERT_EQ(out.run({}, QString(), QString()), std::nullopt);

    const WorkbookContent book = read_workbook(out.path(QStringLiteral("_列车信息.xlsx")));
    expect_sheet(book, {});
    EXPECT_EQ(book.auto_filter, "A1:F1");
    EXPECT_EQ(contents(out.path(QStringLiteral("_信息.txt"))).toStdString(), std::string(kLineEnding));
    EXPECT_EQ(entries(out.dir.path()), (QStringList{QStringLiteral("_信息.txt"), QStringLiteral("_列车信息.xlsx")}));
}

TEST(Export, SecondExportOverwritesBothFiles)
{
    ExportDir out;
    // The first export is the longer one in both files, so rows or text left over from it would
    // show after the second.
    ASSERT_EQ(out.run({train("G1"), train("G2"), train("G3")}, QStringLiteral("first\r\nreport")), std::nullopt);

    ASSERT_EQ(out.run({train("D5")}, QStringLiteral("second")), std::nullopt);

    expect_sheet(read_workbook(out.path(kWorkbook)), {train("D5")});
    EXPECT_EQ(contents(out.path(kTextFile)).toStdString(), lines({"second"}));
    EXPECT_EQ(entries(out.dir.path()), (QStringList{kTextFile, kWorkbook}));
}

TEST(Export, RefusesEntriesThatAreNoPlainFileNameAndWritesNothing)
{
    // Each entry is paired with a fragment that the refusal must contain, so being refused for
    // some other reason does not pass.
    const std::pair<QString, std::string> cases[] = {
        {QStringLiteral("a/b"), "站名不能含有“/”"}, {QStringLiteral("a\\b"), "“\\”"},
        {QStringLiteral("."), "“.”或“..”"},         {QStringLiteral(".."), "“.”或“..”"},
        {QStringLiteral("x\ty"), "控制字符"},       {QStringLiteral("x\u0085"), "控制字符"},
    };
    for (const auto& [entry, reason] : cases) {
        ExportDir out;
        // With this folder in place, "a/b" would be a path that can be written to. Without it the
        // write would fail anyway and prove nothing about the check on the name.
        ASSERT_TRUE(QDir(out.dir.path()).mkdir(QStringLiteral("a")));

        const auto failure = out.run({train("G1")}, QStringLiteral("info"), entry);

        ASSERT_TRUE(failure.has_value()) << entry.toStdString();
        EXPECT_NE(failure->find(reason), std::string::npos) << *failure;
        // A refused name is reported with its reason, not with the request to close the workbook.
        EXPECT_EQ(export_failure_message(*failure),
                  QStringLiteral("导出失败！\n错误信息: ") + QString::fromStdString(*failure));
        EXPECT_EQ(entries(out.dir.path()), QStringList{QStringLiteral("a")}) << entry.toStdString();
        // Looks inside "a" too, where the files for "a/b" would have landed.
        EXPECT_EQ(entries(out.path(QStringLiteral("a"))), QStringList()) << entry.toStdString();
    }
}

// A name that the system could read as another place (QDir takes ":x" for a resource, Windows "D:x" for a drive and
// "北京:x" for a hidden stream) either names its two files in the chosen folder or is refused: nothing lands
// anywhere else, the working folder included.
TEST(Export, TypedNamesNeverLeaveTheChosenFolder)
{
    const ostrel::testing::WorkingFolder working;
    for (const QString& entry : {QStringLiteral(":x"), QStringLiteral("D:x"), QStringLiteral("北京:x")}) {
        ExportDir out;
        const auto failure = out.run({train("G1")}, QStringLiteral("info"), entry);

        // Both outcomes are accepted, but each fixes the listing: an empty folder after a refusal,
        // otherwise exactly the two files under the name as typed.
        const QStringList expected =
            failure ? QStringList()
                    : QStringList{entry + QStringLiteral("_信息.txt"), entry + QStringLiteral("_列车信息.xlsx")};
        EXPECT_EQ(entries(out.dir.path()), expected) << entry.toStdString();
        if (failure) {
            // Searching backwards from position 0 can match at the very start alone, so this tests
            // for a prefix.
            EXPECT_EQ(failure->rfind("站名不能含有", 0), 0u) << *failure;
        }
        // A name taken as a relative path would leave its file here.
        EXPECT_EQ(entries(working.folder.path()), QStringList()) << entry.toStdString();
    }
}

TEST(Export, TextsXmlCannotCarryStillGiveAWorkbookThatOpens)
{
    // U+FFFD, the replacement character, in UTF-8.
    const std::string replacement = "\xEF\xBF\xBD";
    // Pairs of exported text and the text read back. Control characters are in octal because an
    // octal escape ends after three digits, whereas "\x01b" would take in the b. The text with a
    // NUL needs its explicit length of 5, or it would end at the zero. Invalid bytes are replaced
    // one by one: the two bytes of the cut character give two U+FFFD, the three of the surrogate
    // give three.
    const std::pair<std::string, std::string> cases[] = {
        {"a\001b\010c\013d\037", "a\001b\010c\013d\037"}, // escaped by the writer as _xHHHH_
        {"cr\rlf\ntab\t", "cr\rlf\ntab\t"},
        {"del\177c1\302\205", "del\177c1\302\205"},
        {"fffe\xEF\xBF\xBE", "fffe" + replacement},
        {"ffff\xEF\xBF\xBF", "ffff" + replacement},
        {std::string("nul\0!", 5), "nul" + replacement + "!"},
        {"bad\xFF!", "bad" + replacement + "!"},
        {"cut\xE5\x8C", "cut" + replacement + replacement},
        {"surrogate\xED\xA0\x80", "surrogate" + replacement + replacement + replacement},
        // Literal texts in the writer's escape form read back unchanged.
        {"_x0041_", "_x0041_"},
        {"_x0041_x0042_", "_x0041_x0042_"},
        {"_x0041\001", "_x0041\001"},
        {"_x00G1_ _x41_", "_x00G1_ _x41_"},
    };
    std::vector<SheetRow> rows;
    std::vector<SheetRow> expected;
    for (const auto& [text, shown] : cases) {
        // T10 to T22 for the thirteen cases. Equal length keeps the sheet in case order; with more
        // than 90 cases T100 would sort between T10 and T11 and the rows would no longer line up.
        const std::string number = "T" + std::to_string(10 + rows.size());
        rows.push_back({number, "过路车", text, "终点", "", ""});
        expected.push_back({number, "过路车", shown, "终点", "", ""});
    }
    ExportDir out;

    ASSERT_EQ(out.run(rows), std::nullopt);

    expect_sheet(read_workbook(out.path(kWorkbook)), expected);
}

TEST(Export, NotesNamingTextsXmlCannotCarryStillGiveAWorkbookThatOpens)
{
    std::vector<SheetRow> rows;
    // train() gives all five the same stations and times, so they form one duplicate group and
    // each note has to name the other four. G1 is the plain number whose note is checked.
    for (const std::string& number : {std::string("a\001b"), std::string("nul\0!", 5), std::string("fffe\xEF\xBF\xBE"),
                                      std::string("bad\xFF!"), std::string("G1")})
        rows.push_back(train(number));
    ExportDir out;

    ASSERT_EQ(out.run(rows), std::nullopt);

    const WorkbookContent book = read_workbook(out.path(kWorkbook));
    ASSERT_EQ(book.load_error, QString());
    EXPECT_EQ(book.bad_parts, QStringList());
    ASSERT_EQ(book.rows.size(), rows.size() + 1);
    // "G" sorts before the small letters that the other numbers start with, which puts G1 directly
    // below the heading.
    EXPECT_EQ(book.rows[1][0].value, "G1");
    // In a note the control character of "a\001b" becomes U+FFFD, whereas a cell keeps it through
    // the writer's escape. The names are listed in sorted order, not in the order of the rows.
    EXPECT_EQ(book.rows[1][0].note,
              QStringLiteral("与a\uFFFDb、bad\uFFFD!、fffe\uFFFD、nul\uFFFD!的始发站、终到站、到点和开点都相同"));
}

TEST(Export, OverlongCellFailsNamingItsRowAndKeepsTheOldFiles)
{
    struct Case {
        const char* name;
        std::string text;
        bool fits;
    };
    // 16,384 characters make 32,768 UTF-16 units, one more than a cell may hold. A count by code
    // points would let this text through.
    std::string astral;
    for (int i = 0; i < 16384; ++i)
        astral += "\xF0\x9F\x9A\x84"; // two UTF-16 units each, as Excel counts
    const Case cases[] = {
        {"at the limit", std::string(32767, 'a'), true},
        {"one over", std::string(32768, 'a'), false},
        {"astral over", astral, false},
        // 32,767 characters as shown, but each "_x" is stored escaped, twice as long.
        {"escapes over",
         [] {
             std::string escapes;
             // "_x0041_" has 7 characters, and 4,681 of them make exactly 32,767, so the text is
             // at the limit until it is escaped.
             for (int i = 0; i < 4681; ++i)
                 escapes += "_x0041_";
             return escapes;
         }(),
         false},
    };
    for (const Case& c : cases) {
        ExportDir out;
        ASSERT_EQ(out.run({train("G1")}, QStringLiteral("old")), std::nullopt);
        const QByteArray old_workbook = contents(out.path(kWorkbook));
        // The long text comes first here, but sorting puts G2 above G3. G3 is then row 3 of the
        // sheet, counting the heading, and that is the row the failure must name, not the position
        // in the input.
        const std::vector<SheetRow> rows = {train("G3", c.text), train("G2")};

        const auto failure = out.run(rows, QStringLiteral("new"));

        if (c.fits) {
            ASSERT_EQ(failure, std::nullopt) << c.name;
            expect_sheet(read_workbook(out.path(kWorkbook)), {rows[1], rows[0]});
            continue;
        }
        ASSERT_TRUE(failure.has_value()) << c.name;
        EXPECT_NE(failure->find("第3行「始发站」"), std::string::npos) << *failure;
        EXPECT_NE(failure->find("32767"), std::string::npos) << *failure;
        // The earlier workbook must be unchanged byte for byte, so the failure may not leave it
        // truncated or partly rewritten.
        EXPECT_EQ(contents(out.path(kWorkbook)), old_workbook) << c.name;
        EXPECT_EQ(contents(out.path(kTextFile)).toStdString(), lines({"old"})) << c.name;
        EXPECT_EQ(entries(out.dir.path()), (QStringList{kTextFile, kWorkbook})) << c.name;
    }
}

TEST(Export, WriteFailureKeepsEarlierFilesAndLeavesNoTemporaryFile)
{
    // The remainders scatter the station texts so that they compress badly and the packed workbook
    // stays above the 64 KiB limit. The products are computed in int: the largest here is 3999 *
    // 104729, about 419 million, and they would overflow once i passed 20505.
    std::vector<SheetRow> many;
    for (int i = 0; i < 4000; ++i)
        many.push_back({"G" + std::to_string(i), "过路车", std::to_string(i * 7919 % 100003),
                        std::to_string(i * 104729 % 1000003), std::to_string(i * 31), std::to_string(i * 37)});
    struct Case {
        const char* name;
        std::vector<SheetRow> rows;
        QString info;
        QString failed_file;
        bool workbook_written;
    };
    // In the second case the one-row workbook fits under the limit, while 200,000 characters of
    // text do not. The workbook is written first, so it is already the new one when the text file
    // fails.
    const Case cases[] = {
        {"workbook over the limit", many, QStringLiteral("new"), kWorkbook, false},
        {"text file over the limit", {train("D1")}, QString(200000, u'x'), kTextFile, true},
    };
    for (const Case& c : cases) {
        ExportDir out;
        ASSERT_EQ(out.run({train("G1")}, QStringLiteral("old")), std::nullopt);
        const QByteArray old_workbook = contents(out.path(kWorkbook));

        const ChildOutcome outcome = export_in_child(
            [] {
                const rlimit limit{64 * 1024, 64 * 1024};
                // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With
                // the signal ignored the write fails with an error instead, and the export can
                // report it.
                ostrel::ignore_file_size_signal(); // as the program does at start-up
                return setrlimit(RLIMIT_FSIZE, &limit) == 0;
            },
            out, c.rows, c.info);

        ASSERT_TRUE(outcome.set_up) << c.name;
        ASSERT_TRUE(outcome.failure.has_value()) << c.name;
        EXPECT_NE(outcome.failure->find("'" + c.failed_file.toStdString() + "'"), std::string::npos)
            << *outcome.failure;
        // This wording is what leads to the request to close the workbook, which would mislead
        // when a size limit is the cause.
        EXPECT_EQ(outcome.failure->find("Permission denied"), std::string::npos) << *outcome.failure;
        EXPECT_TRUE(export_failure_message(*outcome.failure).startsWith(QStringLiteral("导出失败！\n错误信息: ")));
        if (c.workbook_written)
            expect_sheet(read_workbook(out.path(kWorkbook)), c.rows);
        else
            EXPECT_EQ(contents(out.path(kWorkbook)), old_workbook) << c.name;
        EXPECT_EQ(contents(out.path(kTextFile)).toStdString(), lines({"old"})) << c.name;
        EXPECT_EQ(entries(out.dir.path()), (QStringList{kTextFile, kWorkbook})) << c.name;
    }
}

// The parts are held in memory while the library packs them, so a file-size limit meets only the packed workbook
// and the text file: a sheet whose XML is several times the limit is written whole under it. With scratch files the
// sheet's own file was cut at the limit and the workbook refused.
TEST(Export, AFileSizeLimitMeetsOnlyThePackedFilesNotTheSheetsXml)
{
    // The numbers are already in sheet order, so `rows` can be compared with the workbook
    // directly. The two starts alternate, giving two large duplicate groups.
    std::vector<SheetRow> rows;
    for (int i = 1000; i < 4000; ++i) // four digits each, so that the sheet's order is this one
        rows.push_back(train("G" + std::to_string(i), i % 2 ? "北京南" : "北京西"));
    // A first export without a limit serves to measure the packed size and to supply the expected
    // text file.
    ExportDir unlimited;
    ASSERT_EQ(unlimited.run(rows, QStringLiteral("new")), std::nullopt);
    QFile packed(unlimited.path(kWorkbook));
    ASSERT_TRUE(packed.open(QIODevice::ReadOnly));
    // Declared after `packed`, so the reader is destroyed before the file it reads from.
    const ostrel::ZipReader zip = ostrel::open_zip(packed);
    unz_file_info64 sheet{};
    // The last argument asks for a case-sensitive match of the part's name.
    ASSERT_EQ(unzLocateFile(zip.get(), "xl/worksheets/sheet1.xml", 1), UNZ_OK);
    ASSERT_EQ(unzGetCurrentFileInfo64(zip.get(), &sheet, nullptr, 0, nullptr, 0, nullptr, 0), UNZ_OK);
    // The limit is set from the measured file, so it keeps fitting if the packed size changes,
    // with 4 KiB to spare.
    const rlim_t limit = static_cast<rlim_t>(packed.size()) + 4096;
    // Guards the test's premise: if the sheet's XML were not far above the limit, the export below
    // would succeed even when writing that XML to a scratch file.
    ASSERT_GT(sheet.uncompressed_size, 4 * limit);

    ExportDir out;
    const ChildOutcome outcome = export_in_child(
        [limit] {
            const rlimit file_size{limit, limit};
            ostrel::ignore_file_size_signal();
            return setrlimit(RLIMIT_FSIZE, &file_size) == 0;
        },
        out, rows, QStringLiteral("new"));
    ASSERT_TRUE(outcome.set_up);
    EXPECT_EQ(outcome.failure, std::nullopt);
    expect_sheet(read_workbook(out.path(kWorkbook)), rows);
    EXPECT_EQ(contents(out.path(kTextFile)), contents(unlimited.path(kTextFile)));
    EXPECT_EQ(entries(out.dir.path()), (QStringList{kTextFile, kWorkbook}));
}

// CI runs as root, whom permission bits do not stop, so the export runs in a child that is the unprivileged "nobody".
TEST(Export, RefusedWriteAsksToCloseTheWorkbook)
{
    using std::filesystem::perms;
    struct Case {
        const char* name;
        perms folder;
        QString read_only_file;
        QString refused_file;
        bool workbook_written;
    };
    const perms read_only_folder = perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
                                   perms::others_read | perms::others_exec;
    // The workbook is written first, so a read-only folder is reported under its name. The text
    // file's refusal comes later and leaves the new workbook in place.
    const Case cases[] = {
        {"workbook read-only", perms::all, kWorkbook, kWorkbook, false},
        {"text file read-only after the workbook", perms::all, kTextFile, kTextFile, true},
        {"folder read-only", read_only_folder, QString(), kWorkbook, false},
    };
    for (const Case& c : cases) {
        ExportDir out;
        ASSERT_EQ(out.run({train("G1")}, QStringLiteral("old")), std::nullopt);
        const QByteArray old_workbook = contents(out.path(kWorkbook));
        // Gives everyone read and write access to both files, so that the unprivileged child is
        // refused just by what the case sets up and not because root owns the files. The case's
        // own read-only mode has to be applied after this.
        for (const QString& name : {kWorkbook, kTextFile})
            std::filesystem::permissions(out.path(name).toStdString(),
                                         perms::all & ~perms::owner_exec & ~perms::group_exec & ~perms::others_exec);
        if (!c.read_only_file.isEmpty())
            std::filesystem::permissions(out.path(c.read_only_file).toStdString(),
                                         perms::owner_read | perms::group_read | perms::others_read);
        // QTemporaryDir creates its folder for the owner alone. perms::all lets "nobody" enter and
        // create files, while the read-only mode allows entering and listing but no creating or
        // renaming.
        std::filesystem::permissions(out.dir.path().toStdString(), c.folder);

        const ChildOutcome outcome = export_in_child(
            [] {
                constexpr uid_t nobody = 65534;
                // Groups have to go before the user id, since after setuid the process no longer
                // has the right to change them. A run that is not root keeps its identity, as
                // permission bits already apply to it.
                return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0);
            },
            out, {train("D9")}, QStringLiteral("new"));
        // Restored before the first assertion, which may leave the test: without write access to
        // the folder, an owner other than root could not delete the files when `out` is destroyed.
        std::filesystem::permissions(out.dir.path().toStdString(), perms::owner_all);

        ASSERT_TRUE(outcome.set_up) << c.name;
        ASSERT_TRUE(outcome.failure.has_value()) << c.name;
        // The full text is compared, because the message that asks to close the workbook depends
        // on this failure being recognised.
        EXPECT_EQ(*outcome.failure, "Permission denied: '" + c.refused_file.toStdString() + "'");
        EXPECT_EQ(export_failure_message(*outcome.failure), kCloseWorkbookMessage) << c.name;
        if (c.workbook_written)
            expect_sheet(read_workbook(out.path(kWorkbook)), {train("D9")});
        else
            EXPECT_EQ(contents(out.path(kWorkbook)), old_workbook) << c.name;
        EXPECT_EQ(contents(out.path(kTextFile)).toStdString(), lines({"old"})) << c.name;
        EXPECT_EQ(entries(out.dir.path()), (QStringList{kTextFile, kWorkbook})) << c.name;
    }
}
