// SPDX-License-Identifier: MIT
#include "bench_fixtures.h"

#include "pinyin/station_index.h"

#include <QDateTime>
#include <map>
#include <set>
#include <stdexcept>

namespace ostrel::bench {

namespace {

constexpr int kKnownNames = 20000;

// Characters common in station names, polyphonic ones among them; names are made of two or three of them and now
// and then a direction, deterministically.
const char16_t kNameCharacters[] = u"北京上海广州深圳天津重庆长沙武汉南昌合肥杭州宁波温福厦门泉漳龙岩赣吉安九江"
                                   u"郑洛阳开封新乡安阳石家庄保定邯郸太原大同西宁兰银川乌鲁木齐哈尔滨春沈连丹东"
                                   u"成都绵阳贵昆明南宁柳桂林湛江三亚海口徐宿蚌埠淮扬泰无锡苏常镇行乐清会单华山";
const char16_t kDirections[] = u"东西南北";

std::vector<KnownStation> known_names(int count)
{
    const QString characters = QString::fromUtf16(kNameCharacters);
    const QString directions = QString::fromUtf16(kDirections);
    std::set<QString> names;
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    while (names.size() < std::size_t(count)) {
        QString name;
        for (std::uint32_t n = 2 + next(2); n > 0; --n)
            name += characters[next(std::uint32_t(characters.size()))];
        if (next(3) == 0)
            name += directions[next(4)];
        names.insert(name);
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<KnownStation> stations;
    for (const QString& name : names)
        stations.push_back({name, stations.size() % 100 == 0 ? now.addDays(-int(stations.size() % 60)) : QDateTime(),
                            stations.size() % 100 == 0 ? int(stations.size() % 7) + 1 : 0});
    return stations;
}

const StationIndex& index_of(int count)
{
    static std::map<int, StationIndex> indexes;
    auto found = indexes.find(count);
    if (found == indexes.end())
        found = indexes.emplace(count, StationIndex(known_names(count))).first;
    return found->second;
}

// What users type, one keystroke at a time: full pinyin, initials, Chinese, a name that is no station.
QStringList keystrokes()
{
    QStringList typed;
    for (const QString& text :
         {QStringLiteral("beijingxi"), QStringLiteral("bjx"), QStringLiteral("zhangjiakou"), QStringLiteral("cq"),
          QStringLiteral("北京西"), QStringLiteral("xiamen bei"), QStringLiteral("qqqq")}) {
        for (qsizetype n = 1; n <= text.size(); ++n)
            typed.append(text.left(n));
    }
    return typed;
}

void complete_keystroke(benchmark::State& state, int count)
{
    const StationIndex& index = index_of(count);
    const QStringList typed = keystrokes();
    if (index.complete(u"bj").isEmpty())
        throw std::runtime_error("no generated name reads bj");
    qsizetype at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.complete(typed[at]));
        at = (at + 1) % typed.size();
    }
}

// The broadest keystroke: one letter that starts thousands of names.
void complete_one_letter(benchmark::State& state, int count)
{
    const StationIndex& index = index_of(count);
    for (auto _ : state)
        benchmark::DoNotOptimize(index.complete(u"s"));
}

void build_index(benchmark::State& state, int count)
{
    const std::vector<KnownStation> stations = known_names(count);
    for (auto _ : state)
        benchmark::DoNotOptimize(StationIndex(stations));
}

} // namespace

void register_pinyin_benchmarks()
{
    register_checked("complete_keystroke", complete_keystroke, kKnownNames);
    register_checked("complete_one_letter", complete_one_letter, kKnownNames);
    register_checked("station_index_build", build_index, kKnownNames);
}

} // namespace ostrel::bench
