// SPDX-License-Identifier: MIT
#include "export/exporter.h"
#include "support/files.h"
#include "support/station_page.h"
#include "support/workbook_reader.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Runs the built command-line program as a child process and checks how its --compare option
// reports the differences between two reads of a station's trains. A fixture first fills a
// temporary folder, either with two exported workbooks or with an archive of two stored reads.
// run_cli then starts the program inside that folder, and the tests check the captured exit code,
// standard output and standard error, along with the files left on disk. Relative paths in the
// arguments therefore resolve only while the fixture object is alive, since its QTemporaryDir
// removes the folder on destruction.
struct Finished {
    int exit_code = -1;
    QString out;
    QString err;
};

// Arguments go to the program as a list with no shell between, so spaces and Chinese characters
// need no quoting. The checks are EXPECT because ASSERT returns without a value and so can't be
// used in a function that returns a result; after a timeout the caller still gets a Finished and
// reports its own failures too.
Finished run_cli(const QStringList& arguments, const QString& folder)
{
    QProcess cli;
    cli.setWorkingDirectory(folder);
    cli.start(QStringLiteral(OSTREL_CLI), arguments);
    EXPECT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
            QString::fromUtf8(cli.readAllStandardError())};
}

// Twelve tab-separated columns, shared by the printed output and the workbook. Each expected row
// needs eleven tabs, so a row whose last field is empty ends in a tab.
const QString kHeadingLine =
    QStringLiteral("类别\t车次\t原车次\t原始发站\t原终到站\t原到点\t原开点\t始发站\t终到站\t到点\t开点\t变化\n");

// Two real exports of one station, a revision apart, in folders "earlier" and "later".
struct TwoReads {
    QTemporaryDir dir;
    // Both exports get the same file name, built from the station, so they need separate folders
    // to avoid overwriting each other. The paths are relative to dir, which works because the
    // tests pass dir.path() to run_cli.
    QString earlier = QStringLiteral("earlier/北京_列车信息.xlsx");
    QString later = QStringLiteral("later/北京_列车信息.xlsx");

    TwoReads(const std::vector<SheetRow>& before, const std::vector<SheetRow>& after)
    {
        QDir(dir.path()).mkpath(QStringLiteral("earlier"));
        QDir(dir.path()).mkpath(QStringLiteral("later"));
        EXPECT_EQ(export_schedule(dir.filePath(QStringLiteral("earlier")), QStringLiteral("北京"), before, {}),
                  std::nullopt);
        EXPECT_EQ(export_schedule(dir.filePath(QStringLiteral("later")), QStringLiteral("北京"), after, {}),
                  std::nullopt);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

// One train for each outcome but a changed terminal: G1 stays the same, K7 moves from 23:58 to
// 00:03, T9 becomes T109 with the same terminals and 09:00 departure, Z5 disappears and D3
// appears. K7 crosses midnight on purpose: the shift must come out as +5 minutes, not as almost a
// day backwards.
TwoReads revision()
{
    return TwoReads({{"G1", "过路车", "上海", "北京", "08:00", "08:05"},
                     {"K7", "过路车", "上海", "北京", "23:58", "23:59"},
                     {"T9", "始发车", "北京", "广州", "", "09:00"},
                     {"Z5", "终到车", "广州", "北京", "06:00", ""}},
                    {{"G1", "过路车", "上海", "北京", "08:00", "08:05"},
                     {"K7", "过路车", "上海", "北京", "00:03", "00:04"},
                     {"T109", "始发车", "北京", "广州", "", "09:00"},
                     {"D3", "过路车", "天津", "北京", "10:00", "10:01"}});
}

TEST(CompareCli, PrintsTheChangesAsTabSeparatedLinesAndWritesTheWorkbook)
{
    const TwoReads reads = revision();
    const Finished run = run_cli({"--compare", reads.earlier, reads.later, "-o", "out"}, reads.dir.path());
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    // Rows are grouped by kind of change, not by their place in the input: D3 comes first though
    // it is last in the later list. G1 has no row and shows up only in the unchanged count on
    // standard error.
    const QStringList rows = {
        "新增\tD3\t\t\t\t\t\t天津\t北京\t10:00\t10:01\t",
        "停开\tZ5\t\t广州\t北京\t06:00\t\t\t\t\t\t",
        "改号\tT109\tT9\t北京\t广州\t\t09:00\t北京\t广州\t\t09:00\t",
        "改点\tK7\t\t上海\t北京\t23:58\t23:59\t上海\t北京\t00:03\t00:04\t+5",
    };
    EXPECT_EQ(run.out, kHeadingLine + rows.join(u'\n') + u'\n');
    EXPECT_EQ(run.err, QStringLiteral("新增1，停开1，改号1，改始发终到0，改点1，不变1\n"));

    const testing::WorkbookContent book = testing::read_workbook(reads.path(QStringLiteral("out/北京_变化.xlsx")));
    ASSERT_EQ(book.load_error, QString());
    EXPECT_EQ(book.sheet_names, QStringList{QStringLiteral("变化")});
    // ASSERT, because the loop below takes rows[r - 1] for each workbook row: the heading plus
    // four changes, and a sixth row would index past the list.
    ASSERT_EQ(book.rows.size(), 5u);
    for (std::size_t r = 0; r < book.rows.size(); ++r) {
        // split keeps empty parts, so a trailing tab still gives a twelfth, empty field to compare
        // with the blank cell.
        const QStringList expected = (r == 0 ? kHeadingLine.chopped(1) : rows[qsizetype(r) - 1]).split(u'\t');
        ASSERT_EQ(book.rows[r].size(), std::size_t(expected.size())) << r;
        for (std::size_t c = 0; c < book.rows[r].size(); ++c) {
            EXPECT_EQ(book.rows[r][c].value, expected[qsizetype(c)]) << r << "," << c;
            // Every cell is text, a number such as "+5" or "1461" included; an empty one is blank.
            EXPECT_EQ(book.rows[r][c].type, expected[qsizetype(c)].isEmpty() ? "n" : "s") << r << "," << c;
        }
    }
}

TEST(CompareCli, SameListsGiveTheHeadingAloneAndNoWorkbookWithoutAnOutputFolder)
{
    const TwoReads reads({{"1461", "过路车", "上海", "北京", "08:00", "08:05"}},
                         {{"1461", "过路车", "上海", "北京", "08:00", "08:05"}});
    const Finished run = run_cli({"-q", "--compare", reads.earlier, reads.earlier}, reads.dir.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, kHeadingLine);
    // With -q the line of counts that the first test finds on standard error is left out, while
    // the heading still goes to standard output.
    EXPECT_EQ(run.err, QString());
    EXPECT_EQ(testing::entries(reads.dir.path()), (QStringList{"earlier", "later"}));
}

TEST(CompareCli, ASideThatCannotBeReadFailsWithItsReasonAndWritesNothing)
{
    const TwoReads reads = revision();
    // Plain text under an .xlsx name, so the refusal has to come from the content and not from the
    // extension.
    QFile not_a_list(reads.path(QStringLiteral("notes.xlsx")));
    ASSERT_TRUE(not_a_list.open(QIODevice::WriteOnly));
    not_a_list.write("车次\n");
    not_a_list.close();
    // Errors that end in a colon are only the beginning of the message; the reason after it is
    // left unchecked. The bad side is the second one in the first case and the first one in the
    // others.
    const struct {
        QStringList sides;
        QString error;
    } cases[] = {
        {{reads.earlier, "missing.xlsx"}, "ostrel-cli: 无法打开“missing.xlsx”："},
        {{"notes.xlsx", reads.later}, "ostrel-cli: 无法读取“notes.xlsx”：不是xlsx工作簿\n"},
        {{"archive:3", reads.later}, "ostrel-cli: 无法读取“archive:3”："},
    };
    for (const auto& c : cases) {
        const Finished run = run_cli(QStringList{"--compare"} + c.sides + QStringList{"-o", "out"}, reads.dir.path());
        EXPECT_EQ(run.exit_code, 1) << c.sides.join(u' ').toStdString();
        EXPECT_EQ(run.out, QString());
        EXPECT_TRUE(run.err.startsWith(c.error)) << run.err.toStdString();
        // Although -o is given, a failed read must not leave even an empty output folder behind.
        EXPECT_FALSE(QDir(reads.path(QStringLiteral("out"))).exists());
    }
}

TEST(CompareCli, UsageErrors)
{
    const TwoReads reads = revision();
    // Too few or too many sides, options that don't combine with --compare, and archive numbers
    // that aren't positive integers. These exit with 2, whereas a well-formed side that can't be
    // read, such as archive:9 in the last test, exits with 1.
    const QStringList cases[] = {
        {"--compare", reads.earlier},
        {"--compare", reads.earlier, reads.later, reads.later},
        {"--compare", reads.earlier, reads.later, "--page", "page.html"},
        {"--compare", reads.earlier, reads.later, "--combined", "all.xlsx"},
        {"--compare", "archive:x", reads.later},
        {"--compare", reads.earlier, "archive:"},
        {"--compare", "archive:0", "archive:2"},
        {"--compare", "archive:1", "archive:2", "--history"},
    };
    for (const QStringList& arguments : cases) {
        const Finished run = run_cli(arguments, reads.dir.path());
        EXPECT_EQ(run.exit_code, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("ostrel-cli: --compare "))) << run.err.toStdString();
        EXPECT_EQ(run.out, QString());
    }
}

// Two reads of 武汉 stored from saved pages, a revision apart: read 1, then read 2; read 1's export in "first".
struct StoredReads {
    // Must stay declared before archive, whose initializer calls dir.filePath.
    QTemporaryDir dir;
    QString archive = dir.filePath(QStringLiteral("存档/archive.sqlite"));

    // The order of the two calls matters: reads are numbered as they are stored, so the first
    // becomes archive:1 and the second archive:2.
    StoredReads()
    {
        store({{"G1", "上海", "北京", "08:00", "08:05"}, {"T9", "武汉", "广州", "----", "09:00"}}, "first");
        store({{"G1", "上海", "北京", "08:02", "08:07"},
               {"T109", "武汉", "广州", "----", "09:00"},
               {"D3", "天津", "武汉", "10:00", "----"}},
              "second");
    }
    // Returns void so that ASSERT can be used, but a failure only leaves this function: the
    // constructor carries on with the next call. The export lands in the named folder, which is
    // how "first/武汉_列车信息.xlsx" comes to exist.
    void store(std::initializer_list<testing::PageRow> rows, const QString& folder)
    {
        QFile page(dir.filePath(folder + QStringLiteral(".html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly) && page.write(testing::station_page(rows)) > 0);
        // Closing flushes the buffered page to disk before the child process opens it.
        page.close();
        const Finished run =
            run_cli({"--archive", archive, "--page", page.fileName(), "-q", "-o", folder, "武汉"}, dir.path());
        ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    }
    // The caller's arguments come last, so they can add options after the two sides. A second
    // --archive given there takes the place of this one, which the missing-archive case relies on.
    Finished compare(const QStringList& arguments) const
    {
        return run_cli(QStringList{"--archive", archive, "--compare"} + arguments, dir.path());
    }
};

TEST(CompareCli, EitherSideMayBeAStoredRead)
{
    const StoredReads reads;
    // G1 goes from 08:00 to 08:02, hence +2. The "----" of a train that starts or ends here is
    // printed as it was read, not turned into an empty field.
    const QString changes =
        kHeadingLine + QStringLiteral("新增\tD3\t\t\t\t\t\t天津\t武汉\t10:00\t----\t\n"
                                      "改号\tT109\tT9\t武汉\t广州\t----\t09:00\t武汉\t广州\t----\t09:00\t\n"
                                      "改点\tG1\t\t上海\t北京\t08:00\t08:05\t上海\t北京\t08:02\t08:07\t+2\n");
    const Finished stored = reads.compare({"archive:1", "archive:2", "-o", "out"});
    EXPECT_EQ(stored.exit_code, 0) << stored.err.toStdString();
    EXPECT_EQ(stored.out, changes);
    // Named after the stored read's station.
    const testing::WorkbookContent book =
        testing::read_workbook(reads.dir.filePath(QStringLiteral("out/武汉_变化.xlsx")));
    ASSERT_EQ(book.load_error, QString());
    EXPECT_EQ(book.rows.size(), 4u);

    // Read 1's own export against read 2, and the other way round.
    const Finished mixed = reads.compare({"first/武汉_列车信息.xlsx", "archive:2"});
    EXPECT_EQ(mixed.exit_code, 0) << mixed.err.toStdString();
    EXPECT_EQ(mixed.out, changes);
    const Finished back = reads.compare({"archive:2", "first/武汉_列车信息.xlsx"});
    EXPECT_EQ(back.exit_code, 0) << back.err.toStdString();
    // With the sides swapped, D3 is only in the earlier read and so counts as withdrawn. The
    // leading newline ties the match to the start of a line.
    EXPECT_TRUE(back.out.contains(QStringLiteral("\n停开\tD3\t"))) << back.out.toStdString();
}

TEST(CompareCli, AStoredReadThatCannotBeHadFailsNamingTheSide)
{
    const StoredReads reads;
    const QString missing = reads.dir.filePath(QStringLiteral("none.sqlite"));
    // Unlike the unreadable files above, these messages are compared whole, up to the final
    // newline. When both sides would fail, as with --no-archive, the first one is named.
    const struct {
        QStringList arguments;
        QString error;
    } cases[] = {
        {{"archive:1", "archive:9"}, "ostrel-cli: 无法读取“archive:9”：存档中没有编号为9的读取\n"},
        {{"archive:1", "archive:2", "--no-archive"}, "ostrel-cli: 无法读取“archive:1”：存档已由 --no-archive 关闭\n"},
        {{"archive:2", "first/武汉_列车信息.xlsx", "--archive", missing},
         "ostrel-cli: 无法读取“archive:2”：存档" + missing + "不存在\n"},
    };
    for (const auto& c : cases) {
        const Finished run = reads.compare(c.arguments + QStringList{"-o", "out"});
        EXPECT_EQ(run.exit_code, 1) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(run.err, c.error);
        EXPECT_EQ(run.out, QString());
    }
    EXPECT_FALSE(QFile::exists(missing)) << "no archive made only to be found empty";
    EXPECT_FALSE(QDir(reads.dir.filePath(QStringLiteral("out"))).exists());
}

} // namespace
} // namespace ostrel
