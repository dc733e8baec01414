// SPDX-License-Identifier: MIT
// Train numbers as the site prints them (with a slash, in either case, moved to another run), through ostrel-cli's
// sweeps of the local site and its questions on what they stored.

#include "support/sweep_site.h"

#include <gtest/gtest.h>

#include <vector>

using ostrel::testing::Finished;
using ostrel::testing::SiteCall;
using ostrel::testing::SweepSite;

namespace {

const QString kRouteHeading = QStringLiteral("站序\t站名\t到点\t开点\t停留\t日\n");
const QString kChangesHeading =
    QStringLiteral("类别\t车次\t原车次\t始发站\t终到站\t原始发站\t原终到站\t变化\t车站数\n");

// "类别|车次|原车次|变化|车站数" for each line after the heading, sorted.
QStringList listed(const QString& out)
{
    QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0) + u'\n', kChangesHeading);
    QStringList trains;
    for (const QString& line : lines.mid(1)) {
        const QStringList cells = line.split(u'\t');
        trains.append(
            QStringList{cells.value(0), cells.value(1), cells.value(2), cells.value(7), cells.value(8)}.join(u'|'));
    }
    trains.sort();
    return trains;
}

// G1234 from 哈尔滨西, printed with both numbers at 沈阳北, G1235 on to 济南西; K1/K4 printed so at every station
// from 哈尔滨西 to 天津西.
std::vector<SiteCall> slash_trains()
{
    return {
        {"哈尔滨西", {"G1234", "哈尔滨西", "济南西", "----", "08:00"}},
        {"沈阳北", {"G1234/G1235", "哈尔滨西", "济南西", "09:00", "09:05"}},
        {"天津西", {"G1235", "哈尔滨西", "济南西", "10:00", "10:02"}},
        {"济南西", {"G1235", "哈尔滨西", "济南西", "11:00", "----"}},
        {"哈尔滨西", {"K1/K4", "哈尔滨西", "天津西", "----", "12:00"}},
        {"沈阳北", {"K1/K4", "哈尔滨西", "天津西", "13:00", "13:10"}},
        {"天津西", {"K1/K4", "哈尔滨西", "天津西", "15:00", "----"}},
    };
}

} // namespace

TEST(TrainNumbersCli, ASlashNumberIsFoundByEitherNumberByBothAndInAnyLetterCase)
{
    SweepSite site(OSTREL_CLI_FOR_TESTS);
    site.sweep(QStringLiteral("一"), slash_trains());
    const QString g1234 = kRouteHeading + QStringLiteral("1\t哈尔滨西\t----\t08:00\t----\t0\n"
                                                         "2\t沈阳北\t09:00\t09:05\t5分钟\t0\n"
                                                         "3\t天津西\t10:00\t10:02\t2分钟\t0\n"
                                                         "4\t济南西\t11:00\t----\t----\t0\n");
    for (const char* asked : {"G1234", "G1235", "G1234/G1235", "g1235", "g1235/g1234"}) {
        SCOPED_TRACE(asked);
        const Finished done = site.run({"--train", asked});
        EXPECT_EQ(done.exit_code, 0);
        EXPECT_EQ(done.out, g1234);
        EXPECT_EQ(done.err, QStringLiteral("G1234/G1235：在沈阳北由G1234改为G1235\n"));
    }
    const QString k1 = kRouteHeading + QStringLiteral("1\t哈尔滨西\t----\t12:00\t----\t0\n"
                                                      "2\t沈阳北\t13:00\t13:10\t10分钟\t0\n"
                                                      "3\t天津西\t15:00\t----\t----\t0\n");
    for (const char* asked : {"K1", "K4", "K1/K4", "k4"}) {
        SCOPED_TRACE(asked);
        const Finished done = site.run({"--train", asked});
        EXPECT_EQ(done.exit_code, 0);
        EXPECT_EQ(done.out, k1);
        EXPECT_EQ(done.err, QStringLiteral("K1/K4：途中由K1改为K4，改号的车站不明\n"));
    }
    const Finished missing = site.run({"--train", "K14"});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, QStringLiteral("ostrel-cli: 扫描“一”中没有车次K14\n"));

    // From the station printing the slash form, the train is one run, listed once.
    const Finished between = site.run({"--between", "沈阳北", "济南西"});
    EXPECT_EQ(between.exit_code, 0);
    EXPECT_EQ(between.out, QStringLiteral("车次\t沈阳北的开点\t济南西的到点\t历时\t始发站\t终到站\n"
                                          "G1234/G1235\t09:05\t11:00\t1小时55分\t哈尔滨西\t济南西\n"));
}

TEST(TrainNumbersCli, OneTrainPrintedWithASlashAndUnderEachNumberIsUnchanged)
{
    SweepSite site(OSTREL_CLI_FOR_TESTS);
    site.sweep(QStringLiteral("一"), slash_trains());
    // Now the pages print K1 to 沈阳北 and K4 at 天津西, and G1234/G1235 nowhere.
    std::vector<SiteCall> later = slash_trains();
    later[1].row.no = "G1234";
    later[4].row.no = later[5].row.no = "K1";
    later[6].row.no = "K4";
    site.sweep(QStringLiteral("二"), later);

    for (const QStringList& order : {QStringList{"一", "二"}, QStringList{"二", "一"}}) {
        const Finished done = site.run(QStringList{"--network-changes"} + order);
        EXPECT_EQ(done.exit_code, 0) << done.err.toStdString();
        EXPECT_EQ(listed(done.out), QStringList());
        EXPECT_TRUE(done.err.endsWith(QStringLiteral("不变2\n"))) << done.err.toStdString();
    }
}

TEST(TrainNumbersCli, ANumberMovedToAnotherRunIsRenumberedAndSwappedNumbersAreTwo)
{
    SweepSite site(OSTREL_CLI_FOR_TESTS);
    // G501 甲→丁, G9 壬→癸, and two trains 戊→己 and 庚→辛 that swap their numbers.
    const std::vector<SiteCall> earlier = {
        {"甲", {"G501", "甲", "丁", "----", "08:00"}}, {"乙", {"G501", "甲", "丁", "08:40", "08:42"}},
        {"丁", {"G501", "甲", "丁", "10:00", "----"}}, {"戊", {"G7", "戊", "己", "----", "13:00"}},
        {"己", {"G7", "戊", "己", "15:00", "----"}},   {"庚", {"G8", "庚", "辛", "----", "17:00"}},
        {"辛", {"G8", "庚", "辛", "19:00", "----"}},   {"壬", {"G9", "壬", "癸", "----", "06:00"}},
        {"癸", {"G9", "壬", "癸", "07:30", "----"}},
    };
    site.sweep(QStringLiteral("一"), earlier);
    // G501's run is G503's now, and G501 a new train 壬→癸.
    std::vector<SiteCall> later = earlier;
    for (std::size_t i : {0, 1, 2})
        later[i].row.no = "G503";
    later[3].row.no = later[4].row.no = "G8";
    later[5].row.no = later[6].row.no = "G7";
    later.push_back({"壬", {"G501", "壬", "癸", "----", "21:00"}});
    later.push_back({"癸", {"G501", "壬", "癸", "22:30", "----"}});
    site.sweep(QStringLiteral("二"), later);

    const Finished done = site.run({"--network-changes", "一", "二"});
    ASSERT_EQ(done.exit_code, 0) << done.err.toStdString();
    QStringList expected = {"改号|G503|G501||3", "改号|G7|G8||2", "改号|G8|G7||2", "新增|G501|||2"};
    expected.sort();
    EXPECT_EQ(listed(done.out), expected);
}
