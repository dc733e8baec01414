// SPDX-License-Identifier: MIT
#pragma once

#include "diagram/diagram.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace ostrel::diagram {

// How a text stands against its point: the point is on its baseline, at its start, middle or end.
enum class Anchor : std::uint8_t { Start, Middle, End };

struct DrawnText {
    QPointF at;
    QString text;
    double size = 10; // em height, in the drawing's units
    Anchor anchor = Anchor::Start;
    std::uint32_t colour = 0; // 0xRRGGBB
    bool bold = false;
};

struct DrawnLine {
    QPointF from;
    QPointF to;
    double width = 1;
    std::uint32_t colour = 0;
};

// One train as drawn: its polylines (a piece breaks where the train leaves the line, and again at the 24-hour
// edge, where it comes back in on the left), its number at both ends.
struct DrawnTrain {
    std::size_t train = 0; // index into the diagram's trains
    QString numbers;
    std::uint32_t colour = 0;
    std::vector<std::vector<QPointF>> paths;
    std::vector<DrawnText> labels;
};

// The whole picture in plain lines and texts, once, for every painter and the SVG alike.
struct DiagramDrawing {
    QString title;
    QSizeF size;
    QRectF plot; // where time runs across and the stations down
    std::uint32_t background = 0xFFFFFF;
    double train_width = 1;
    std::vector<DrawnLine> grid;  // under the trains
    std::vector<DrawnText> texts; // station names, hours, caption
    std::vector<DrawnTrain> trains;
};

// Colours and sizes of one drawing. The class colours come in as the caller shows them (the window lightens them
// on a dark theme as the profile's charts do); a train's line and number take readable_colour of its class's.
struct DrawingStyle {
    QSizeF size{1190.55, 841.89}; // A3 landscape in points
    double font_size = 8;
    std::uint32_t background = 0xFFFFFF;
    std::uint32_t ink = 0x202020;   // texts and the frame
    std::uint32_t grid = 0xB8B8B8;  // hour and station lines
    std::uint32_t faint = 0xE2E2E2; // 10-minute lines, where there is room for them
    std::array<std::uint32_t, kTrainClassCount> class_colours{};
    // One per train of the diagram; empty: every train.
    std::vector<bool> shown;
};

// The colour moved toward the ink, keeping its hue, until a thin line or a small number of it reads on the
// background (3:1): the palette's yellow does not on white.
std::uint32_t readable_colour(std::uint32_t colour, std::uint32_t background, std::uint32_t ink);

// The style of the files: A3 landscape, on white, in the profile's palette.
DrawingStyle page_style();

DiagramDrawing lay_out(const Diagram& diagram, const DrawingStyle& style);

// The width a text will take at `size`, told without a font: a CJK character a full em, anything else about
// six tenths. Margins are made from it, so it errs wide.
double estimated_width(const QString& text, double size);

// The x of a minute (any day's) across the plot, and the y of a station.
double minute_x(const QRectF& plot, int minute);
double station_y(const PlacedLine& line, const QRectF& plot, std::size_t station);

// "线名 运行图".
QString diagram_title(const Diagram& diagram);

// "HH:MM" of a minute from the run's first midnight.
QString clock_text(int minute);

} // namespace ostrel::diagram
