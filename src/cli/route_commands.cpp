// SPDX-License-Identifier: MIT
#include "cli/route_commands.h"

#include "cli/progress.h"
#include "cli/run_archive.h"
#include "profile/profile_figures.h"
#include "route_lookup/stored_routes.h"
#include "routes/route_text.h"
#include "routes/trains_between.h"

namespace ostrel::cli {

namespace {

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// A station's name is one field whatever it holds.
QString field(const std::string& utf8)
{
    QString value = text(utf8);
    return value.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
}

std::optional<SweepInfo> chosen_sweep(Archive& archive, const Options& options, QString& reason)
{
    QString error;
    const std::optional<SweepInfo> sweep =
        options.sweep.isEmpty() ? archive.latest_finished_sweep(error) : archive.sweep_named(options.sweep, error);
    if (!error.isEmpty())
        reason = QStringLiteral("无法读出存档：%1").arg(error);
    else if (!sweep && options.sweep.isEmpty())
        reason = QStringLiteral("存档中没有已完成的扫描；可用 --sweep 名称 指定一次扫描");
    else if (!sweep)
        reason = QStringLiteral("存档中没有名为“%1”的扫描").arg(options.sweep);
    return sweep;
}

void print_problems(const Route& route)
{
    QString lines;
    if (!route.second_no.empty() && route.change_station.empty()) {
        lines += QStringLiteral("%1：途中由%2改为%3，改号的车站不明\n")
                     .arg(text(route.numbers()), text(route.train_no), text(route.second_no));
    } else if (!route.second_no.empty()) {
        lines +=
            QStringLiteral("%1：在%2由%3改为%4\n")
                .arg(text(route.numbers()), text(route.change_station), text(route.train_no), text(route.second_no));
    }
    for (const std::string& problem : route.problems)
        lines += text(problem) + u'\n';
    print(stderr, lines);
}

QString route_lines(const Route& route)
{
    QString lines = QStringLiteral("站序\t站名\t到点\t开点\t停留\t日\n");
    for (std::size_t i = 0; i < route.stops.size(); ++i) {
        const RouteStop& stop = route.stops[i];
        lines += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                     .arg(i + 1)
                     .arg(field(stop.station), field(stop.arrival), field(stop.departure),
                          text(dwell_text(stop.dwell())), text(day_text(stop.day())));
    }
    return lines;
}

int print_train(StoredRoutes& routes, const Options& options, const QString& sweep_name)
{
    QString error;
    const std::optional<Route> route = routes.route(options.train.toStdString(), error);
    if (!error.isEmpty())
        return failed(QStringLiteral("无法读出存档：%1").arg(error));
    if (!route)
        return failed(QStringLiteral("扫描“%1”中没有车次%2").arg(sweep_name, options.train));
    print(stdout, route_lines(*route));
    print_problems(*route);
    return 0;
}

QString between_lines(const std::vector<TrainBetween>& trains, const QString& from, const QString& to)
{
    QString lines = QStringLiteral("车次\t%1的开点\t%2的到点\t历时\t始发站\t终到站\n").arg(from, to);
    for (const TrainBetween& t : trains) {
        const Route& route = *t.route;
        lines += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                     .arg(field(route.numbers()), field(route.stops[t.from_stop].departure),
                          field(route.stops[t.to_stop].arrival), text(duration_text(t.minutes)),
                          field(route.start_station), field(route.end_station));
    }
    return lines;
}

int print_between(StoredRoutes& routes, const Options& options, const QString& sweep_name)
{
    const std::string from = options.between[0].toStdString();
    const std::string to = options.between[1].toStdString();
    QString error;
    const std::optional<RouteBook> book = routes.routes_between(from, to, error);
    if (!error.isEmpty())
        return failed(QStringLiteral("无法读出存档：%1").arg(error));
    for (const QString& station : options.between) {
        if (!routes.was_read(station.toStdString()))
            return failed(QStringLiteral("扫描“%1”中没有读过车站%2").arg(sweep_name, station));
    }
    const std::vector<TrainBetween> trains = trains_between(*book, from, to);
    print(stdout, between_lines(trains, options.between[0], options.between[1]));
    for (const TrainBetween& t : trains)
        print_problems(*t.route);
    // A train calling at both is never passed over in silence: where its order there is unsure, it is named.
    for (const Route* route : trains_unsure_between(*book, from, to)) {
        print(stderr, QStringLiteral("%1：经停%2和%3，但两站的先后无法确定，未列出\n")
                          .arg(text(route->numbers()), options.between[0], options.between[1]));
        print_problems(*route);
    }
    return 0;
}

} // namespace

std::optional<QString> take_route_options(const QCommandLineParser& parser, Options& options)
{
    const bool train = parser.isSet(QStringLiteral("train"));
    const bool between = parser.isSet(QStringLiteral("between"));
    if (!train && !between)
        return std::nullopt;
    if (train && between)
        return QStringLiteral("--train 与 --between 不能同用");
    const QStringList others = {"page",    "combined", "from",       "history", "from-archive",
                                "changes", "compare",  "no-archive", "profile"};
    for (const QString& other : others) {
        if (parser.isSet(other))
            return QStringLiteral("--train、--between 从存档中的扫描回答，不能与 --%1 同用").arg(other);
    }
    const QStringList positional = parser.positionalArguments();
    if (train) {
        options.train = parser.value(QStringLiteral("train")).trimmed();
        if (options.train.isEmpty())
            return QStringLiteral("--train 须给出车次");
        if (!positional.isEmpty())
            return QStringLiteral("--train 只带一个车次");
    } else {
        if (positional.size() != 2 || positional.contains(QString()))
            return QStringLiteral("--between 须给出两个站名：起站 到站");
        options.between = positional;
    }
    if (auto misuse = take_stored_reads_choice(parser, options))
        return misuse;
    return QString();
}

int run_route_question(const Options& options)
{
    const std::unique_ptr<Archive> archive = open_stored_reads_telling(options);
    if (!archive)
        return kCommandFailed;
    QString reason;
    const std::optional<SweepInfo> sweep = chosen_sweep(*archive, options, reason);
    if (!sweep)
        return failed(reason);
    StoredRoutes routes(*archive, sweep);
    return options.train.isEmpty() ? print_between(routes, options, sweep->name)
                                   : print_train(routes, options, sweep->name);
}

} // namespace ostrel::cli
