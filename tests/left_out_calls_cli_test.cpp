// SPDX-License-Identifier: MIT
// The calls a route leaves out as uncertain, in the network's changes: through ostrel-cli's sweeps of the local site.

#include "support/sweep_site.h"
#include "support/workbook_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using ostrel::testing::Finished;
using ostrel::testing::SiteCall;
using ostrel::testing::SweepSite;

namespace {

// A run of 26 hours from 北京 to 兰州: 保定's 09:00 fits the first morning and the second alike, so the route leaves
// it out, while 郑州 and 西安 in the evening show the run lasts into a second day.
std::vector<SiteCall> long_run(const QByteArray& no, const QByteArray& at_baoding, const QByteArray& leaving_baoding)
{
    return {
        {"北京", {no, "北京", "兰州", "----", "08:00"}},  {"保定", {no, "北京", "兰州", at_baoding, leaving_baoding}},
        {"郑州", {no, "北京", "兰州", "20:00", "20:05"}}, {"西安", {no, "北京", "兰州", "22:00", "22:10"}},
        {"兰州", {no, "北京", "兰州", "10:00", "----"}},
    };
}

// Each station's row of 车站汇总 in the workbook, its cells joined by spaces.
std::map<QString, std::string> station_tallies(const QString& book_file)
{
    const auto book = ostrel::testing::read_workbook(book_file);
    EXPECT_EQ(book.load_error, QString());
    std::map<QString, std::string> rows;
    for (const auto& row : book.sheets.at(QStringLiteral("车站汇总"))) {
        QStringList cells;
        for (const auto& cell : row)
            cells.append(cell.value);
        rows[cells.value(0)] = cells.join(u' ').toStdString();
    }
    return rows;
}

std::vector<SiteCall> joined(std::vector<SiteCall> a, const std::vector<SiteCall>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(LeftOutCallsCli, AStopLeftOutInOneSweepIsComparedByItsPageNeverAddedOrDropped)
{
    SweepSite site(OSTREL_CLI_FOR_TESTS);
    site.sweep(QStringLiteral("一"), joined(long_run("T9", "09:00", "09:05"), long_run("T19", "09:00", "09:05")));
    // T9 stops at 郑州 and 西安 no more, so its route may place 保定, whose page is as it was. T19's 保定 is 20
    // minutes later, left out in both sweeps.
    std::vector<SiteCall> t9 = long_run("T9", "09:00", "09:05");
    t9.erase(t9.begin() + 2, t9.begin() + 4);
    site.sweep(QStringLiteral("二"), joined(t9, long_run("T19", "09:20", "09:25")));

    const Finished done = site.run({"--network-changes", "一", "二", "-o", site.file("出")});
    ASSERT_EQ(done.exit_code, 0) << done.err.toStdString();
    // Whatever else the routes make of T9's two days, 保定 is neither added nor dropped, and T19's retime there is
    // told.
    EXPECT_FALSE(done.out.contains(QStringLiteral("保定"))) << done.out.toStdString();
    EXPECT_TRUE(done.out.contains(QStringLiteral("\n改点\tT19\t\t北京\t兰州\t北京\t兰州\t0（各站0至+20）\t1\n")))
        << done.out.toStdString();

    // 保定 counts T9 as unchanged there and T19 as retimed.
    const auto book = ostrel::testing::read_workbook(site.file("出/全网变化_一_二.xlsx"));
    ASSERT_EQ(book.load_error, QString());
    QStringList baoding;
    for (const auto& row : book.sheets.at(QStringLiteral("车站汇总"))) {
        if (row.at(0).value == QStringLiteral("保定")) {
            for (const auto& cell : row)
                baoding.append(cell.value);
        }
    }
    // 站名, 新增, 停开, 改号, 改始发终到, 改停站, 改点, 不变.
    EXPECT_EQ(baoding, (QStringList{"保定", "0", "0", "0", "0", "0", "1", "1"}));
}

TEST(LeftOutCallsCli, StopsLeftOutOfOneSweepsRouteAndMissingFromTheOtherSweepsPagesAreAddedOrDropped)
{
    SweepSite site(OSTREL_CLI_FOR_TESTS);
    // Trains that keep 郑州 and 西安 in both sweeps, and tell nothing of T9's order.
    const std::vector<SiteCall> others = {
        {"郑州", {"K5", "郑州", "洛阳", "----", "12:00"}},
        {"洛阳", {"K5", "郑州", "洛阳", "14:00", "----"}},
        {"西安", {"K7", "西安", "宝鸡", "----", "12:00"}},
        {"宝鸡", {"K7", "西安", "宝鸡", "14:00", "----"}},
    };
    site.sweep(QStringLiteral("一"), joined(long_run("T9", "09:00", "09:05"), others));
    // 郑州's and 西安's pages list T9 no more.
    std::vector<SiteCall> shorter = long_run("T9", "09:00", "09:05");
    shorter.erase(shorter.begin() + 2, shorter.begin() + 4);
    site.sweep(QStringLiteral("二"), joined(shorter, others));

    // Each way round: dropped from the run the first sweep's route could not wholly place, added to the second's.
    const struct {
        QString earlier;
        QString later;
        QString line;
    } ways[] = {
        {QStringLiteral("一"), QStringLiteral("二"),
         QStringLiteral("\n改停站\tT9\t\t北京\t兰州\t北京\t兰州\t取消：西安、郑州\t2\n")},
        {QStringLiteral("二"), QStringLiteral("一"),
         QStringLiteral("\n改停站\tT9\t\t北京\t兰州\t北京\t兰州\t增停：西安、郑州\t2\n")},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.earlier.toStdString());
        const Finished done = site.run({"--network-changes", way.earlier, way.later, "-o", site.file("出")});
        ASSERT_EQ(done.exit_code, 0) << done.err.toStdString();
        EXPECT_TRUE(done.out.contains(way.line)) << done.out.toStdString();
        // 站名, 新增, 停开, 改号, 改始发终到, 改停站, 改点, 不变.
        const auto rows = station_tallies(site.file("出/全网变化_" + way.earlier + "_" + way.later + ".xlsx"));
        EXPECT_EQ(rows.at(QStringLiteral("郑州")), "郑州 0 0 0 0 1 0 1");
        EXPECT_EQ(rows.at(QStringLiteral("西安")), "西安 0 0 0 0 1 0 1");
        EXPECT_EQ(rows.at(QStringLiteral("北京")), "北京 0 0 0 0 0 0 1");
    }
}
