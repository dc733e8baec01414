// SPDX-License-Identifier: MIT
#include "diagram/diagram_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <charconv>

namespace ostrel::diagram {

namespace {

// Writes a diagram as the JSON text that train diagram editors open. diagram_file turns each train
// into one flat timetable, setting aside those whose times cannot be expressed, then adds the line
// with its stations and ruler and the settings the editors need. Times lose their day on the way
// out, which is why gaps are checked before a train is accepted. The ruler's name and the limit on
// passed stations each appear in several places of the file and come from a single source here.
constexpr int kDay = 24 * 60;
// What both editors assume when a file says nothing; a file may only raise it.
constexpr int kEditorsPassedStations = 3;
// rulers_of writes the ruler under this name, and the ordinate entries of line_of and config_of
// refer to it by the same name, so all three must share it.
const QString kRulerName = QStringLiteral("实测标尺");

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// Skips the given count of leading bytes without looking at them and wants the whole rest to be a
// number: "G12" gives 12, while "G", "G12A" and a value too large for int give nothing.
std::optional<int> number_part(std::string_view train_no, std::size_t letters)
{
    if (train_no.size() <= letters)
        return std::nullopt;
    int value = 0;
    const auto [end, failure] = std::from_chars(train_no.data() + letters, train_no.data() + train_no.size(), value);
    if (failure != std::errc() || end != train_no.data() + train_no.size())
        return std::nullopt;
    return value;
}

// Only the time of day survives: minute 1445 is written as 00:05:00, the same as minute 5.
QString clock(int minutes)
{
    const int of_day = ((minutes % kDay) + kDay) % kDay;
    return QStringLiteral("%1:%2:00").arg(of_day / 60, 2, 10, QChar(u'0')).arg(of_day % 60, 2, 10, QChar(u'0'));
}

// Joins the pieces in order, so a stretch off the line shows up merely as two neighbouring rows.
std::vector<DiagramCall> rows_of(const DiagramTrain& train)
{
    std::vector<DiagramCall> rows;
    for (const DiagramPiece& piece : train.pieces)
        rows.insert(rows.end(), piece.calls.begin(), piece.calls.end());
    return rows;
}

// Line stations passed without a call between two neighbouring rows: both editors cut a line that passes more than
// their limit.
int most_passed(const std::vector<DiagramTrain>& trains)
{
    int most = kEditorsPassedStations;
    for (const DiagramTrain& train : trains) {
        const std::vector<DiagramCall> rows = rows_of(train);
        for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
            const std::size_t a = std::min(rows[k].station, rows[k + 1].station);
            const std::size_t b = std::max(rows[k].station, rows[k + 1].station);
            // From station 2 to station 8 five are passed, in either direction. The cast comes
            // before the subtraction so that two rows at the same station give -1 and not a huge
            // unsigned number.
            most = std::max(most, static_cast<int>(b - a) - 1);
        }
    }
    return most;
}

QJsonArray stations_of(const PlacedLine& line)
{
    QJsonArray stations;
    for (std::size_t i = 0; i < line.line.stations.size(); ++i) {
        // Given km as given where they rise, as the distance from the first station where they fall; by the ruler,
        // order numbers stand in and no km is invented.
        const std::optional<double> km = line.line.stations[i].km;
        const bool rising = line.line.stations.back().km > line.line.stations.front().km;
        // The km is read only under Placement::Kilometres, where every station has one. Given km
        // of 120, 80 and 0 fall, so the positions 0, 40 and 120 are written instead.
        const double licheng = line.placement != Placement::Kilometres ? static_cast<double>(i)
                               : rising                                ? *km
                                                                       : line.position[i];
        stations.append(QJsonObject{{"zhanming", text(line.line.stations[i].name)},
                                    {"licheng", licheng},
                                    {"dengji", 3},
                                    {"direction", 3},
                                    {"show", true}});
    }
    return stations;
}

QJsonArray rulers_of(const PlacedLine& line)
{
    if (line.placement != Placement::Ruler)
        return {};
    QJsonArray nodes;
    // Entry i joins stations i and i + 1, so the stations must outnumber the seconds by one.
    for (std::size_t i = 0; i < line.ruler_seconds.size(); ++i)
        nodes.append(QJsonObject{{"fazhan", text(line.line.stations[i].name)},
                                 {"daozhan", text(line.line.stations[i + 1].name)},
                                 {"interval", line.ruler_seconds[i]},
                                 {"start", 0},
                                 {"stop", 0}});
    return {QJsonObject{{"name", kRulerName}, {"different", false}, {"nodes", nodes}}};
}

QString joined(const std::vector<std::string>& lines)
{
    QStringList texts;
    for (const std::string& line : lines)
        texts.append(text(line));
    return texts.join(u'\n');
}

QJsonObject line_of(const Diagram& diagram)
{
    const PlacedLine& line = diagram.line;
    QJsonObject object{
        {"name", text(line.line.name)},
        {"stations", stations_of(line)},
        {"rulers", rulers_of(line)},
        {"notes",
         QJsonObject{{"author", QStringLiteral("Ostrel")}, {"version", QString()}, {"note", joined(line.notes)}}}};
    // A default QJsonValue is null, so a line placed by kilometres keeps the key, with null as its
    // value.
    object.insert("ordinate", line.placement == Placement::Ruler ? QJsonValue(kRulerName) : QJsonValue());
    return object;
}

// Nothing when two neighbouring rows lie more than a day apart, which no row of times can say.
std::optional<QJsonArray> timetable_of(const std::vector<DiagramCall>& rows, const PlacedLine& line)
{
    QJsonArray timetable;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // Leaving at 1430 and arriving at 2875 is 1445 minutes, but the rows would say 23:50 and
        // 23:55 and read as five. Such a train is refused whole.
        if (k > 0 && rows[k].arrival - rows[k - 1].departure > kDay)
            return std::nullopt;
        // A call with one time (where the train starts or ends) has it as both: an empty time makes the editors
        // draw from midnight, or fail.
        timetable.append(QJsonObject{{"zhanming", text(line.line.stations[rows[k].station].name)},
                                     {"ddsj", clock(rows[k].arrival)},
                                     {"cfsj", clock(rows[k].departure)},
                                     {"business", true}});
    }
    return timetable;
}

QJsonObject config_of(int passed, const PlacedLine& line)
{
    QJsonObject config{{"default_colors", QJsonObject{{"default", QStringLiteral("#008000")}}},
                       {"max_passed_stations", passed}};
    config.insert("ordinate", line.placement == Placement::Ruler ? QJsonValue(kRulerName) : QJsonValue());
    return config;
}

} // namespace

// The first character decides alone: a listed letter without a plain number after it is "未知" and
// is not tried against the ranges. "G1" is "高速", "1461" is "普快" and "6001" is "普客"; 5999 and 6000
// lie between the ranges and are "未知".
std::string qetrc_type_name(std::string_view train_no)
{
    static const std::pair<char, const char*> letters[] = {{'G', "高速"},     {'D', "动车组"}, {'C', "城际"},
                                                           {'Z', "直达特快"}, {'T', "特快"},   {'K', "快速"},
                                                           {'S', "市郊"},     {'Y', "旅游"},   {'L', "临客"}};
    if (!train_no.empty()) {
        for (const auto& [letter, name] : letters) {
            if (train_no.front() == letter)
                return number_part(train_no, 1) ? name : "未知";
        }
    }
    const std::optional<int> number = number_part(train_no, 0);
    if (number && *number >= 1001 && *number <= 5998)
        return "普快";
    if (number && *number >= 6001 && *number <= 7598)
        return "普客";
    return "未知";
}

// A train that cannot be written costs only itself: its reason goes to left_out and the rest is
// still produced, with an empty train list if none remain.
DiagramFile diagram_file(const Diagram& diagram)
{
    DiagramFile file;
    QJsonArray trains;
    for (const DiagramTrain& train : diagram.trains) {
        const std::optional<QJsonArray> timetable = timetable_of(rows_of(train), diagram.line);
        if (!timetable) {
            file.left_out.push_back(train.numbers + "：相邻两站间相隔超过24小时，运行图文件记不下，未写入");
            continue;
        }
        // The type goes by the first number alone: "G1/G2" is judged as "G1". Without a slash,
        // find returns npos and substr keeps the whole text.
        trains.append(QJsonObject{
            {"checi", QJsonArray{text(train.numbers), text(train.down_no), text(train.up_no)}},
            {"type", text(qetrc_type_name(train.numbers.substr(0, train.numbers.find('/'))))},
            {"sfz", text(train.start_station)},
            {"zdz", text(train.end_station)},
            {"UI", QJsonObject{}},
            {"shown", true},
            {"passenger", 2},
            {"timetable", *timetable},
        });
    }
    // Taken over all the diagram's trains, left-out ones included, which can only raise the limit.
    // The same value goes into both config and options.
    const int passed = most_passed(diagram.trains);
    const QJsonObject top{{"line", line_of(diagram)},
                          {"trains", trains},
                          {"circuits", QJsonArray{}},
                          {"config", config_of(passed, diagram.line)},
                          {"options", QJsonObject{{"max_passed_stations", passed}, {"period_hours", 24}}}};
    file.bytes = QJsonDocument(top).toJson(QJsonDocument::Compact);
    return file;
}

} // namespace ostrel::diagram
