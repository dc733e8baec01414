// SPDX-License-Identifier: MIT
#include "diagram/line_check.h"

#include <set>

namespace ostrel::diagram {

namespace {

// Finds the first reason a line cannot be drawn and words it in Chinese. line_problem tests the
// station count before anything else, which bounds the name set, then the names, and only then
// calls km_problem, whose message can rely on names being present and distinct.
QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// The first pair of stations with km whose km do not keep the direction the first two with km set.
std::optional<QString> km_problem(const Line& line)
{
    const LineStation* previous = nullptr;
    int direction = 0;
    for (const LineStation& station : line.stations) {
        if (!station.km)
            continue;
        if (previous) {
            // Equal km give 0 and are refused. For km 0, 12.5, none, 30, 20 the steps are 1, 1,
            // -1: the station without km is passed over and the pair 30, 20 is reported.
            const int step = *station.km > *previous->km ? 1 : (*station.km < *previous->km ? -1 : 0);
            if (step == 0 || (direction != 0 && step != direction))
                return QStringLiteral("里程须沿线严格递增或严格递减：%1（%2）之后是%3（%4）")
                    .arg(text(previous->name))
                    .arg(*previous->km)
                    .arg(text(station.name))
                    .arg(*station.km);
            direction = step;
        }
        previous = &station;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> line_problem(const Line& line)
{
    if (line.stations.size() < 2)
        return QStringLiteral("线路至少要有两个车站，只有%1个").arg(line.stations.size());
    if (line.stations.size() > kMostLineStations)
        return QStringLiteral("线路有%1个车站，超过了%2站的上限").arg(line.stations.size()).arg(kMostLineStations);
    std::set<std::string> seen;
    for (const LineStation& station : line.stations) {
        if (station.name.empty())
            return QStringLiteral("线路中有车站没有站名");
        if (!seen.insert(station.name).second)
            return QStringLiteral("车站“%1”在线路中出现了两次").arg(text(station.name));
    }
    return km_problem(line);
}

} // namespace ostrel::diagram
