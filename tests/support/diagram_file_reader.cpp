// SPDX-License-Identifier: MIT
#include "support/diagram_file_reader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace ostrel::testing {

namespace {

// Parses a diagram's JSON into a ReadDiagram and adds a message to its broken list for a rule that
// fails, mostly reading on so that one pass can report several. Only a file that cannot be opened
// or is not a JSON object ends the read at once. The line's stations come before the trains,
// because the rows are checked against an index of station names. The trains share one count of
// the longest run of stations passed, which is held against the file's own limit at the end.
constexpr int kDay = 24 * 60;

// "HH:MM:SS" with hours 0–23: anything else makes pyETRC fail or qETRC draw from midnight.
int clock_minutes(const QString& time, const QString& where, QStringList& broken)
{
    static const QRegularExpression form(QStringLiteral("^([01]\\d|2[0-3]):([0-5]\\d):([0-5]\\d)$"));
    const QRegularExpressionMatch match = form.match(time);
    if (!match.hasMatch()) {
        broken << QStringLiteral("%1: time '%2' is not HH:MM:SS of the clock").arg(where, time);
        // Midnight stands in so that the row is still read; after a later time it also counts as a
        // step into the next day.
        return 0;
    }
    // Seconds must be well formed but are dropped: 08:15:40 gives 8 * 60 + 15 = 495.
    return match.captured(1).toInt() * 60 + match.captured(2).toInt();
}

void read_stations(const QJsonObject& line, ReadDiagram& read)
{
    const QJsonArray stations = line.value(u"stations").toArray();
    bool any_nonzero = false;
    for (const QJsonValue& value : stations) {
        const QJsonObject s = value.toObject();
        const QString name = s.value(u"zhanming").toString();
        if (name.isEmpty() || !s.value(u"licheng").isDouble())
            read.broken << QStringLiteral("station without zhanming or licheng");
        const double licheng = s.value(u"licheng").toDouble();
        // Strictly rising: a value equal to the one before is reported too, and the first station
        // has nothing to be compared with.
        if (!read.stations.empty() && !(licheng > read.stations.back().licheng))
            read.broken << QStringLiteral("licheng does not rise at %1").arg(name);
        any_nonzero = any_nonzero || licheng != 0;
        // The default of -1 makes a missing or non-numeric direction fail like a wrong one, and
        // show must be a real boolean, not 1 or "true".
        if (!s.value(u"dengji").isDouble() || s.value(u"direction").toInt(-1) != 3 || s.value(u"show") != true)
            read.broken << QStringLiteral("station %1 lacks dengji, direction 3 or show").arg(name);
        read.stations.push_back({name, licheng});
    }
    // Also reported for a line without stations, as nothing has set the flag then.
    if (!any_nonzero)
        read.broken << QStringLiteral("every licheng is zero");
}

void read_line(const QJsonObject& top, ReadDiagram& read)
{
    const QJsonObject line = top.value(u"line").toObject();
    read.name = line.value(u"name").toString();
    if (!line.value(u"rulers").isArray())
        read.broken << QStringLiteral("line.rulers missing (pyETRC needs it)");
    read.notes = line.value(u"notes").toObject().value(u"note").toString();
    read_stations(line, read);
    const QJsonValue ordinate = top.value(u"config").toObject().value(u"ordinate");
    // Null, a missing key and an empty string all end up empty, which skips the ruler below
    // without a complaint.
    read.ordinate = ordinate.isString() ? ordinate.toString() : QString();
    if (read.ordinate.isEmpty())
        return;
    // The first ruler with the ordinate's name is read and ends the search; running past the loop
    // means that none matched.
    for (const QJsonValue& value : line.value(u"rulers").toArray()) {
        const QJsonObject ruler = value.toObject();
        if (ruler.value(u"name").toString() != read.ordinate)
            continue;
        // A missing key is undefined, which does not equal false, so it is reported as well.
        if (ruler.value(u"different") != false)
            read.broken << QStringLiteral("ruler 'different' is not false");
        for (const QJsonValue& n : ruler.value(u"nodes").toArray()) {
            const QJsonObject node = n.toObject();
            if (node.value(u"start").toInt(-1) != 0 || node.value(u"stop").toInt(-1) != 0)
                read.broken << QStringLiteral("ruler node without start 0 and stop 0");
            read.ruler.push_back(
                {node.value(u"fazhan").toString(), node.value(u"daozhan").toString(), node.value(u"interval").toInt()});
        }
        return;
    }
    read.broken << QStringLiteral("config.ordinate names no ruler of the line");
}

void check_checi(const QStringList& checi, ReadDiagram& read)
{
    // value(0) gives an empty string for an empty list, so the size check can follow it.
    const QString full = checi.value(0);
    if (checi.size() != 3 || full.isEmpty()) {
        read.broken << QStringLiteral("checi is not [full, down, up]");
        return;
    }
    const QStringList parts = full.split(u'/');
    // With one slash, the two parts must be the two directions in either order: A1/A2 fits A1, A2
    // and A2, A1. Otherwise exactly one direction repeats the full text and the other is empty: A1
    // with A1 and an empty string fits, A1 with A1 twice does not.
    const bool fits = parts.size() == 2
                          ? QStringList{checi[1], checi[2]} == parts || QStringList{checi[2], checi[1]} == parts
                          : (checi[1] == full) != (checi[2] == full) && (checi[1].isEmpty() || checi[2].isEmpty());
    if (!fits)
        read.broken << QStringLiteral("checi %1 does not split into its directions").arg(checi.join(u','));
}

ReadTrain read_train(const QJsonObject& t, const std::map<QString, int>& index, ReadDiagram& read, int& passed)
{
    ReadTrain train;
    for (const QJsonValue& c : t.value(u"checi").toArray())
        train.checi << c.toString();
    check_checi(train.checi, read);
    train.type = t.value(u"type").toString();
    train.start_station = t.value(u"sfz").toString();
    train.end_station = t.value(u"zdz").toString();
    if (train.type.isEmpty() || !t.value(u"UI").isObject() || t.value(u"shown") != true ||
        t.value(u"passenger").toInt(-1) != 2)
        read.broken << QStringLiteral("%1 lacks type, UI, shown or passenger 2").arg(train.checi.value(0));
    int day = 0;
    int previous = -1;
    int previous_index = -1;
    for (const QJsonValue& value : t.value(u"timetable").toArray()) {
        const QJsonObject row = value.toObject();
        const QString station = row.value(u"zhanming").toString();
        const QString where = train.checi.value(0) + u'@' + station;
        if (!index.count(station))
            read.broken << QStringLiteral("%1: not a station of the line").arg(where);
        if (row.value(u"business") != true)
            read.broken << QStringLiteral("%1: business is not true").arg(where);
        int times[2] = {clock_minutes(row.value(u"ddsj").toString(), where, read.broken),
                        clock_minutes(row.value(u"cfsj").toString(), where, read.broken)};
        // Arrival comes before departure, and day carries over to later rows. Arriving 23:50
        // (1430) and leaving 00:05 (5) moves to day 1, so the departure becomes 1445; 00:40 in the
        // next row becomes 1480 on the same day. Equal times do not advance the day, and the
        // starting -1 keeps the first time on day 0.
        for (int& time : times) {
            if (time + day * kDay < previous)
                ++day;
            time += day * kDay;
            previous = time;
        }
        train.rows.push_back({station, times[0], times[1]});
        const int at = index.count(station) ? index.at(station) : -1;
        // Counts the stations strictly between two rows, in either direction: from index 5 to
        // index 2 is 3 - 1 = 2. An unknown station has index -1, so neither the step to it nor the
        // step from it is counted.
        if (previous_index >= 0 && at >= 0)
            passed = std::max(passed, std::abs(at - previous_index) - 1);
        previous_index = at;
    }
    return train;
}

} // namespace

ReadDiagram read_diagram_file(const QString& path)
{
    ReadDiagram read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.broken << QStringLiteral("cannot open %1").arg(path);
        return read;
    }
    const QByteArray bytes = file.readAll();
    // Looked for in the raw bytes, as QJsonDocument skips a leading mark and parses the rest.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        read.broken << QStringLiteral("byte-order mark (pyETRC reads an empty diagram)");
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    // A syntax error gives a null document, so it lands here together with a top-level array.
    if (!document.isObject()) {
        read.broken << QStringLiteral("not one JSON object");
        return read;
    }
    const QJsonObject top = document.object();
    const QJsonObject config = top.value(u"config").toObject();
    if (!config.value(u"default_colors").toObject().contains(u"default"))
        read.broken << QStringLiteral("config.default_colors.default missing (pyETRC needs it)");
    if (!top.value(u"circuits").isArray() || !top.value(u"circuits").toArray().isEmpty())
        read.broken << QStringLiteral("circuits is not an empty list");
    const QJsonValue options = top.value(u"options");
    // The options may be left out altogether, but once present they must give the period, since a
    // missing one reads as 0.
    if (!options.isUndefined() && options.toObject().value(u"period_hours").toInt() != 24)
        read.broken << QStringLiteral("options.period_hours is not 24");
    read_line(top, read);
    std::map<QString, int> index;
    // A name that occurs twice keeps its last position.
    for (std::size_t i = 0; i < read.stations.size(); ++i)
        index[read.stations[i].name] = static_cast<int>(i);
    int passed = 0;
    for (const QJsonValue& value : top.value(u"trains").toArray())
        read.trains.push_back(read_train(value.toObject(), index, read, passed));
    // Each limit falls back to 3 when missing and the larger one counts: 5 in config alone allows
    // 5, while 1 in config alone still allows 3.
    const int allowed = std::max(config.value(u"max_passed_stations").toInt(3),
                                 options.toObject().value(u"max_passed_stations").toInt(3));
    if (passed > allowed)
        read.broken
            << QStringLiteral("a train passes %1 stations, more than max_passed_stations %2").arg(passed).arg(allowed);
    return read;
}

} // namespace ostrel::testing
