// SPDX-License-Identifier: MIT
#include "pinyin/character_readings.h"
#include "pinyin/session_reads.h"
#include "pinyin/station_index.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace ostrel;

// Failures name the stations rather than their UTF-16 units.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << text.toStdString();
}

namespace {

std::vector<std::string> readings_of(char32_t c)
{
    const std::vector<std::string_view> found = character_readings(c);
    return {found.begin(), found.end()};
}

bool reads_as(char32_t c, std::string_view reading)
{
    const std::vector<std::string_view> found = character_readings(c);
    return std::find(found.begin(), found.end(), reading) != found.end();
}

KnownStation seen(const char* name)
{
    return {QString::fromUtf8(name), {}, 0};
}

const QDateTime kNow = QDateTime(QDate(2026, 12, 14), QTime(9, 0), QTimeZone::utc());

KnownStation read(const char* name, int days_ago, int times)
{
    return {QString::fromUtf8(name), kNow.addDays(-days_ago), times};
}

// Stations that share initials, readings and characters with each other, in no particular order.
std::vector<KnownStation> line_stations()
{
    std::vector<KnownStation> stations;
    for (const char* name :
         {"北京西", "北京",   "宝鸡西", "北京南", "北京北", "宝鸡", "长沙", "长沙南", "重庆",     "重庆北",
          "厦门",   "厦门北", "吕梁",   "沙河",   "东北京", "银川", "长春", "崇仁",   "张家口南", "上海虹桥"})
        stations.push_back(seen(name));
    return stations;
}

QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* name : list)
        out.append(QString::fromUtf8(name));
    return out;
}

} // namespace

TEST(CharacterReadings, EveryMandarinReadingToneless)
{
    EXPECT_EQ(readings_of(U'京'), std::vector<std::string>{"jing"});
    const struct {
        char32_t character;
        const char* readings[3];
    } polyphonic[] = {
        {U'长', {"chang", "zhang"}}, {U'重', {"chong", "zhong"}},
        {U'厦', {"sha", "xia"}},     {U'行', {"hang", "xing"}},
        {U'吕', {"lv", "lu"}},                        // ü typed as v, or as u
        {U'绿', {"lv", "lu"}},       {U'𠀀', {"he"}}, // beyond the Basic Multilingual Plane
    };
    for (const auto& c : polyphonic) {
        for (const char* reading : c.readings) {
            if (reading) {
                EXPECT_TRUE(reads_as(c.character, reading)) << reading;
            }
        }
    }
}

TEST(CharacterReadings, ClassicalReadingsOnlyWhereThereIsNoOther)
{
    for (const auto& [character, classical] :
         {std::pair{U'广', "yan"}, {U'哈', "sha"}, {U'番', "bo"}, {U'蚌', "pi"}, {U'大', "tai"}})
        EXPECT_FALSE(reads_as(character, classical)) << classical;
    // Only the classical dictionary gives this one a reading: better that than none.
    EXPECT_EQ(readings_of(U'\U000228F5'), std::vector<std::string>{"chu"});
}

TEST(CharacterReadings, NoneForCharactersWithoutAMandarinReading)
{
    for (char32_t c : {U'A', U'1', U'·', U'あ', U'\u9FFF', U'\U0010FFFF', char32_t(0)})
        EXPECT_TRUE(character_readings(c).empty()) << std::uint32_t(c);
}

TEST(StationIndex, TypedTextsFindTheExpectedStationsFirst)
{
    const StationIndex index(line_stations(), kNow);
    const struct {
        const char* typed;
        QStringList first;
    } cases[] = {
        {"bjx", names({"北京西", "宝鸡西"})}, // both read bjx exactly; then code-point order
        {"beijingxi", names({"北京西"})},
        {"beijing xi", names({"北京西"})},
        {"Bei Jing'Xi", names({"北京西"})},
        {"ｂｊｘ", names({"北京西", "宝鸡西"})}, // a full-width keyboard
        {"beijingx", names({"北京西"})},
        {"北京", names({"北京", "北京北", "北京南", "北京西", "东北京"})}, // exact, starts with, holds
        {"京", names({"东北京", "北京", "北京北", "北京南", "北京西"})},
        {"cs", names({"长沙", "长沙南"})},
        {"zs", names({"长沙", "长沙南"})},
        {"changsha", names({"长沙", "长沙南"})},
        {"zhangsha", names({"长沙", "长沙南"})},
        {"cq", names({"重庆", "重庆北"})},
        {"chongqing", names({"重庆", "重庆北"})},
        {"xiamen", names({"厦门", "厦门北"})},
        {"shamen", names({"厦门", "厦门北"})},
        {"lvliang", names({"吕梁"})},
        {"luliang", names({"吕梁"})},
        {"zhjk", names({"张家口南"})},
        {"shhq", names({"上海虹桥"})},
        {"火星", {}},
        {"xyz", {}},
        {"   ", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const QStringList found = index.complete(QString::fromUtf8(c.typed));
        EXPECT_EQ(found, c.first) << c.typed << " gave " << found.join(u' ').toStdString();
    }
}

TEST(StationIndex, PlaceNamesByTheirOwnReadingsAndNoClassicalOnes)
{
    std::vector<KnownStation> stations;
    for (const char* name :
         {"六安", "蚌埠", "番禺", "丽水", "铅山", "大埔", "乐亭", "宕昌", "乐山", "广州南", "兖州", "哈尔滨西", "上海"})
        stations.push_back(seen(name));
    const StationIndex index(stations, kNow);
    const struct {
        const char* typed;
        QStringList found;
    } cases[] = {
        {"luan", names({"六安"})},        {"bengbu", names({"蚌埠"})},    {"panyu", names({"番禺"})},
        {"lishui", names({"丽水"})},      {"yanshan", names({"铅山"})},   {"dabu", names({"大埔"})},
        {"laoting", names({"乐亭"})},     {"leting", names({"乐亭"})}, // the everyday reading still finds it
        {"tanchang", names({"宕昌"})},    {"dangchang", names({"宕昌"})}, {"laoshan", {}}, // lào only inside 乐亭
        {"leshan", names({"乐山"})},      {"yanzhou", names({"兖州"})}, // not 广州南 by a classical yǎn
        {"guangzhou", names({"广州南"})}, {"sh", names({"上海"})},      // not 哈尔滨西 by a classical shà
        {"haerbin", names({"哈尔滨西"})},
    };
    for (const auto& c : cases) {
        const QStringList found = index.complete(QString::fromUtf8(c.typed));
        EXPECT_EQ(found, c.found) << c.typed << " gave " << found.join(u' ').toStdString();
    }
}

TEST(StationIndex, ExactFirstThenReadLatelyAndOftenThenTheRest)
{
    std::vector<KnownStation> stations = line_stations();
    stations.push_back(read("北京南", 0, 1));   // today, once
    stations.push_back(read("北京北", 40, 50)); // long ago, but often
    stations.push_back(read("宝鸡", 200, 1));   // long ago, once
    stations.push_back(read("北京", 0, 3));
    const StationIndex index(stations, kNow);
    // 北京 and 宝鸡 both read "bj" exactly and so come first, the one read lately and more before the other.
    EXPECT_EQ(index.complete(u"bj"), names({"北京", "宝鸡", "北京北", "北京南", "北京西", "宝鸡西"}));
    EXPECT_EQ(index.complete(u"北京"), names({"北京", "北京北", "北京南", "北京西", "东北京"}));
    // A name listed twice is one station whose reads add up.
    stations.push_back(read("北京南", 1, 100));
    EXPECT_EQ(StationIndex(stations, kNow).complete(u"bj").mid(0, 3), names({"北京", "宝鸡", "北京南"}));
}

TEST(StationIndex, AtMostTenAndEachNameOnce)
{
    std::vector<KnownStation> stations;
    for (int i = 0; i < 30; ++i)
        stations.push_back(seen(QStringLiteral("北京%1").arg(i, 2, 10, QLatin1Char('0')).toUtf8().constData()));
    stations.push_back(seen("北京00"));
    const StationIndex index(stations, kNow);
    EXPECT_EQ(index.size(), 30u);
    const QStringList found = index.complete(u"bj");
    ASSERT_EQ(found.size(), StationIndex::kMaxMatches);
    EXPECT_EQ(found.first(), QStringLiteral("北京00"));
    EXPECT_EQ(found.last(), QStringLiteral("北京09"));
    EXPECT_TRUE(StationIndex().complete(u"bj").isEmpty());
}

TEST(SessionReads, AReadCountsForItsStationAndTeachesItsTrainsEnds)
{
    std::vector<KnownStation> stations = {read("北京南", 3, 2), seen("天津")};
    const std::vector<TrainRecord> records = {{"G1", "始发车", "北京南", "上海虹桥", "----", "09:00"},
                                              {"D3", "过路车", "天津", " 上海 ", "11:00", "11:05"},
                                              {"K9", "过路车", "", "天津", "12:00", "12:05"}};
    add_read(stations, QString::fromUtf8(" 北京南 "), records, kNow);
    add_read(stations, QString::fromUtf8("天津"), {}, kNow.addSecs(60));
    ASSERT_EQ(stations.size(), 4u);
    const auto find = [&](const char* name) {
        return *std::find_if(stations.begin(), stations.end(),
                             [&](const KnownStation& s) { return s.name == QString::fromUtf8(name); });
    };
    EXPECT_EQ(find("北京南").read_count, 3);
    EXPECT_EQ(find("北京南").last_read, kNow);
    EXPECT_EQ(find("天津").read_count, 1);
    EXPECT_EQ(find("天津").last_read, kNow.addSecs(60));
    EXPECT_EQ(find("上海虹桥").read_count, 0);
    EXPECT_FALSE(find("上海").last_read.isValid());
}
