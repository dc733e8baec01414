// SPDX-License-Identifier: MIT
#include "diagram_generator.h"

#include "random.h"

#include <string>

namespace ostrel::bench {

namespace {

using diagram::DiagramCall;
using diagram::DiagramTrain;
using diagram::Direction;

// Positions are distances from the first station, whatever kilometre it carries: stations at 100
// and 130 km are placed at 0 and 30. An empty list gives a line without stations, since front() is
// read only inside the loop.
diagram::PlacedLine placed(std::string name, const std::vector<std::pair<std::string, double>>& stations)
{
    diagram::PlacedLine line;
    line.line.name = std::move(name);
    line.placement = diagram::Placement::Kilometres;
    for (const auto& [station, km] : stations) {
        line.line.stations.push_back({station, km});
        line.position.push_back(km - stations.front().second);
    }
    line.notes = {"里程取自线路文件"};
    return line;
}

// Times are minutes from the first day's midnight and run on past 1440, so 1565 is 02:05 the next
// day. A call left without a number gets the train's first one in train().
DiagramCall at(std::size_t station, int arrival, int departure, std::string train_no = {})
{
    return {station, arrival, departure, std::move(train_no)};
}

DiagramTrain train(std::string numbers, TrainClass train_class, Direction direction, std::string start, std::string end,
                   std::vector<std::vector<DiagramCall>> pieces)
{
    DiagramTrain made;
    made.numbers = numbers;
    // Without a slash find() returns npos and the whole string is taken; "Z281/Z284" gives "Z281".
    const std::string first = numbers.substr(0, numbers.find('/'));
    (direction == Direction::Down ? made.down_no : made.up_no) = first;
    made.start_station = std::move(start);
    made.end_station = std::move(end);
    made.train_class = train_class;
    made.direction = direction;
    for (std::vector<DiagramCall>& calls : pieces) {
        for (DiagramCall& call : calls) {
            // A call with its own number keeps it, which is how a train changes number on the way.
            if (call.train_no.empty())
                call.train_no = first;
        }
        made.pieces.push_back({std::move(calls)});
    }
    return made;
}

} // namespace

diagram::Diagram sample_diagram()
{
    diagram::Diagram made;
    made.line =
        placed("京沪段", {{"北京南", 0}, {"天津南", 122}, {"济南西", 406}, {"南京南", 1023}, {"上海虹桥", 1318}});
    made.trains = {
        train("6001", TrainClass::Other, Direction::Up, "上海", "天津",
              {{at(4, 600, 600), at(3, 760, 770)}, {at(2, 1010, 1015), at(1, 1180, 1180)}}),
        train("C2001", TrainClass::Intercity, Direction::Down, "北京南", "天津", {{at(0, 420, 420), at(1, 455, 455)}}),
        train("D5", TrainClass::Multiple, Direction::Up, "上海虹桥", "北京南",
              {{at(4, 840, 840), at(3, 920, 925), at(2, 1080, 1083), at(0, 1210, 1210)}}),
        train("G1", TrainClass::HighSpeed, Direction::Down, "北京南", "上海虹桥",
              {{at(0, 480, 480), at(1, 510, 512), at(2, 570, 573), at(3, 700, 703), at(4, 760, 760)}}),
        train("Z281/Z284", TrainClass::Express, Direction::Down, "北京", "上海",
              {{at(0, 1350, 1350), at(2, 1565, 1570), at(3, 1800, 1805, "Z284"), at(4, 1930, 1930, "Z284")}}),
    };
    // train() fills only the number field of the train's own direction, so the second number is
    // set here. The index relies on Z281/Z284 staying fifth in the list above.
    made.trains[4].up_no = "Z284";
    made.notes = {"线路由文件给出"};
    return made;
}

// All draws come from one seeded sequence, so adding, dropping or reordering one changes
// everything generated after it. Needs at least two stations, as each train calls at two or more.
diagram::Diagram generated_diagram(std::size_t stations, std::size_t trains, std::uint64_t seed)
{
    Random random(seed);
    std::vector<std::pair<std::string, double>> names;
    double km = 0;
    for (std::size_t i = 0; i < stations; ++i) {
        names.push_back({"车站" + std::to_string(i + 1), km});
        km += random.between(8, 45);
    }
    diagram::Diagram made;
    made.line = placed("生成线", names);
    // Indexed by the value of TrainClass, so the order and number of entries must match the enum.
    static const char* const letters[] = {"G", "D", "C", "K", ""};
    const int last = static_cast<int>(stations) - 1;
    for (std::size_t i = 0; i < trains; ++i) {
        const auto train_class = static_cast<TrainClass>(random.below(static_cast<int>(kTrainClassCount)));
        const Direction direction = random.below(2) ? Direction::Down : Direction::Up;
        const int length = random.between(2, last + 1);
        // Leaves room for the whole run: with 60 stations and a length of 10, `from` is at most 50
        // and the last index 59.
        const int from = random.between(0, last + 1 - length);
        std::vector<DiagramCall> calls;
        int minute = random.below(24 * 60);
        const std::string number = letters[static_cast<int>(train_class)] + std::to_string(1000 + i);
        for (int k = 0; k < length; ++k) {
            const int station = direction == Direction::Down ? from + k : from + length - 1 - k;
            // The end calls have no stop and skip the draw; a call between them stops when
            // below(3) gives 0.
            const int stop = k == 0 || k == length - 1 || random.below(3) ? 0 : random.between(1, 5);
            calls.push_back({static_cast<std::size_t>(station), minute, minute + stop, number});
            minute += stop + random.between(5, 20);
        }
        // The end names are read before `calls` is moved into the train below.
        const std::string start = names[calls.front().station].first;
        const std::string end = names[calls.back().station].first;
        made.trains.push_back(train(number, train_class, direction, start, end, {std::move(calls)}));
    }
    return made;
}

} // namespace ostrel::bench
