// SPDX-License-Identifier: MIT
#include "route_lookup/stored_diagram.h"

#include "diagram/diagram_trains.h"
#include "diagram/line_check.h"
#include "diagram/line_file.h"
#include "diagram/line_finder.h"
#include "diagram/placement.h"
#include "route_lookup/stored_routes.h"

namespace ostrel {

namespace {

using diagram::Line;

// Turns a user's choice of line into a diagram built from one sweep's stored reads. The sweep is
// settled first, then the stations and the routes calling there, and last the line is placed and
// its trains are picked out. One StoredRoutes serves the whole request, so pages read while the
// line is being settled also answer was_read afterwards. A step that fails returns nothing and
// leaves its reason in error, while lesser findings travel along as notes.
QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

std::optional<SweepInfo> chosen_sweep(Archive& archive, const QString& name, QString& error)
{
    const std::optional<SweepInfo> sweep =
        name.isEmpty() ? archive.latest_finished_sweep(error) : archive.sweep_named(name, error);
    // An archive failure also gives no sweep, so it is told apart first; only with error empty
    // does a missing sweep mean that none matched.
    if (!error.isEmpty())
        error = QStringLiteral("无法读出存档：%1").arg(error);
    else if (!sweep && name.isEmpty())
        error = QStringLiteral("存档中没有已完成的扫描；可用 --sweep 名称 指定一次扫描");
    else if (!sweep)
        error = QStringLiteral("存档中没有名为“%1”的扫描").arg(name);
    return sweep;
}

struct LineAndRoutes {
    Line line;
    RouteBook routes;
    std::vector<std::string> notes;
};

std::optional<LineAndRoutes> found_line(StoredRoutes& stored, const SweepInfo& sweep, const DiagramChoice& choice,
                                        QString& error)
{
    const std::string& from = choice.stations[0];
    const std::string& to = choice.stations[1];
    if (from == to) {
        error = QStringLiteral("起站与到站相同：%1").arg(text(from));
        return std::nullopt;
    }
    // The callback hands out a pointer into book, and each further call replaces what it points
    // at. Declared out here, book still holds the last answer when the search ends.
    std::optional<RouteBook> book;
    const auto found = diagram::find_line(from, to, [&](const std::vector<std::string>& more) -> const RouteBook* {
        book = stored.routes_calling_at(more, 1, error);
        return book ? &*book : nullptr;
    });
    if (!found) {
        error = QStringLiteral("无法读出存档：%1").arg(error);
        return std::nullopt;
    }
    // A station without a read gives an empty list and no failure, so it has to be caught here.
    // was_read knows only stations already asked about, hence the check after the search.
    for (const std::string& end : {from, to}) {
        if (!stored.was_read(end)) {
            error = QStringLiteral("扫描“%1”中没有读过车站%2").arg(sweep.name, text(end));
            return std::nullopt;
        }
    }
    LineAndRoutes result;
    for (const std::string& station : found->stations)
        result.line.stations.push_back({station, std::nullopt});
    result.routes = std::move(*book);
    result.notes = found->disagreeing;
    result.notes.insert(result.notes.end(), found->left_out.begin(), found->left_out.end());
    return result;
}

std::optional<Line> given_line(const DiagramChoice& choice, QString& error)
{
    if (!choice.line_file.isEmpty())
        return diagram::read_line_file(choice.line_file, choice.line_name, error);
    Line line;
    for (const std::string& station : choice.stations)
        line.stations.push_back({station, std::nullopt});
    if (const auto problem = diagram::line_problem(line)) {
        error = *problem;
        return std::nullopt;
    }
    return line;
}

std::optional<LineAndRoutes> line_and_routes(StoredRoutes& stored, const SweepInfo& sweep, const DiagramChoice& choice,
                                             QString& error)
{
    // Without a file the count decides: two stations start a search, three or more are the line
    // itself. A file's line is taken as given, even with two stations.
    if (choice.line_file.isEmpty() && choice.stations.size() == 2)
        return found_line(stored, sweep, choice, error);
    if (choice.line_file.isEmpty() && choice.stations.size() < 2) {
        error = QStringLiteral("须给出起站与到站、三个以上的车站或线路文件");
        return std::nullopt;
    }
    std::optional<Line> line = given_line(choice, error);
    if (!line)
        return std::nullopt;
    std::vector<std::string> names;
    for (const diagram::LineStation& station : line->stations)
        names.push_back(station.name);
    // A train stopping at a single station has no stretch to draw, hence 2. One seen once under
    // each of two numbers is still brought in by routes_calling_at.
    std::optional<RouteBook> book = stored.routes_calling_at(names, 2, error);
    if (!book) {
        error = QStringLiteral("无法读出存档：%1").arg(error);
        return std::nullopt;
    }
    LineAndRoutes result{std::move(*line), std::move(*book), {}};
    // Unread stations on a given line cost only a note, whereas found_line gives up when an end is
    // unread.
    std::string unread;
    std::size_t unread_count = 0;
    for (const std::string& name : names) {
        if (!stored.was_read(name)) {
            unread += (unread_count++ ? "、" : "") + name;
        }
    }
    if (unread_count > 0)
        result.notes.push_back("扫描“" + sweep.name.toStdString() + "”中没有读过线路上的" +
                               std::to_string(unread_count) + "站：" + unread);
    return result;
}

} // namespace

std::optional<diagram::Diagram> stored_diagram(Archive& archive, const QString& sweep, const DiagramChoice& choice,
                                               QString& error)
{
    error.clear();
    const std::optional<SweepInfo> chosen = chosen_sweep(archive, sweep, error);
    if (!chosen)
        return std::nullopt;
    StoredRoutes stored(archive, chosen);
    std::optional<LineAndRoutes> found = line_and_routes(stored, *chosen, choice, error);
    if (!found)
        return std::nullopt;
    Line& line = found->line;
    // Has to come before the line is moved from below, as the default name reads its first and
    // last stations.
    line.name = choice.name.empty() ? line.stations.front().name + "-" + line.stations.back().name : choice.name;
    diagram::Diagram result;
    result.line = diagram::place_line(std::move(line), found->routes);
    result.notes = std::move(found->notes);
    result.trains = diagram::trains_on_line(result.line, found->routes, result.notes);
    // A line without trains is still a result, with a note to explain the empty chart.
    if (result.trains.empty())
        result.notes.push_back("扫描中没有列车在这条线路的两站以上停靠");
    return result;
}

} // namespace ostrel
