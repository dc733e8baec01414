// SPDX-License-Identifier: MIT
#pragma once

#include "profile/station_profile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::diagram {

// One station of a line, in the line's order.
struct LineStation {
    std::string name;
    std::optional<double> km; // as given; never invented
};

// A stretch of the network: its stations in order, from the first (top of the diagram) to the last.
struct Line {
    std::string name;
    std::vector<LineStation> stations;
};

// How the stations are spaced down the diagram.
enum class Placement {
    Kilometres, // every station's km was given, and is used exactly
    Ruler,      // by the shortest running time any train takes between neighbours (标尺)
};

// A line with its stations placed.
struct PlacedLine {
    Line line;
    Placement placement = Placement::Ruler;
    // Down the diagram, one per station, strictly rising from 0: km from the first station, or minutes of ruler.
    std::vector<double> position;
    // With Placement::Ruler: seconds between station i and i + 1, one per neighbouring pair; a pair no train runs
    // directly gets a fixed gap, named in `notes`.
    std::vector<int> ruler_seconds;
    std::vector<std::string> notes; // what the caption and the diagram file say of the placement
};

enum class Direction {
    Down, // 下行: toward the line's later stations
    Up,   // 上行
};

// One call of a train at a station of the line.
struct DiagramCall {
    std::size_t station = 0; // index into the line's stations
    // Minutes from midnight of the day the train's run starts on the line (may pass 1440 after midnight); a call
    // with one time only has both equal.
    int arrival = 0;
    int departure = 0;
    std::string train_no; // the number the station's page lists it under
};

// A run of calls at the line's stations with no station off the line between them.
struct DiagramPiece {
    std::vector<DiagramCall> calls; // at least two, in the train's order
};

struct DiagramTrain {
    std::string numbers;  // "G1" or "G1/G2", as the routes give it
    std::string down_no;  // the number it runs 下行 under on the line, or empty
    std::string up_no;    // the number it runs 上行 under on the line, or empty
    std::string start_station; // the train's own, from its route, even off the line
    std::string end_station;
    TrainClass train_class = TrainClass::Other;
    Direction direction = Direction::Down;
    std::vector<DiagramPiece> pieces; // more than one where the train leaves the line and comes back
};

// A line's 运行图: the placed line and every train that calls at two or more of its stations.
struct Diagram {
    PlacedLine line;
    std::vector<DiagramTrain> trains; // by number, code-point order
    std::vector<std::string> notes;   // stations found, left out and why; trains left out and why
};

} // namespace ostrel::diagram
