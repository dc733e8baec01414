// SPDX-License-Identifier: MIT
#include "diagram/diagram_drawing.h"

#include "profile/profile_colours.h"

#include <algorithm>
#include <cmath>

namespace ostrel::diagram {

namespace {

// Turns a placed line and its trains into plain coloured lines and texts, with no painter or font
// involved. lay_out is the way in: it measures names and caption to fix the margins, and the plot
// rectangle that results is the one frame every later step works in. minute_x and station_y map
// time and station into that rectangle, so grid, names and train lines agree. Trains run through
// timed_points, then add_wrapped, which cuts them at midnight, and then get labels at their two
// ends. Grid, texts and trains go into separate lists.
constexpr int kDay = 24 * 60;
// Caption lines past the placement's; the rest are counted.
constexpr std::size_t kCaptionNotes = 3;
// Trains' lines and numbers want at least this contrast on the background (WCAG's for graphics and large text).
constexpr double kTrainContrast = 3.0;

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// One 8-bit channel, picked by shift, undone from sRGB's gamma to linear light. The luminance
// weights hold only for linear values, so they must not be applied to the raw bytes.
double channel(std::uint32_t rgb, int shift)
{
    const double value = ((rgb >> shift) & 0xFF) / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(std::uint32_t rgb)
{
    return 0.2126 * channel(rgb, 16) + 0.7152 * channel(rgb, 8) + 0.0722 * channel(rgb, 0);
}

// The lighter colour always goes on top, so the order of the arguments does not matter. The result
// runs from 1 for equal luminances to 21 for black on white: 1.05 / 0.05.
double contrast(std::uint32_t a, std::uint32_t b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Mixes each channel by itself and rounds to the nearest step: 0xFF toward 0x20 with a share of
// 0.1 is 232.7, stored as 233. A share from 0 to 1 keeps each channel within its eight bits.
std::uint32_t blend(std::uint32_t from, std::uint32_t to, double share)
{
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double a = (from >> shift) & 0xFF;
        const double b = (to >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>(std::lround(a + (b - a) * share)) << shift;
    }
    return out;
}

struct Timed {
    int minute;
    double y;
};

// The train's calls of one piece as points in time: a stop is its arrival and its departure.
std::vector<Timed> timed_points(const Diagram& diagram, const DiagramPiece& piece, const QRectF& plot)
{
    std::vector<Timed> points;
    for (const DiagramCall& call : piece.calls) {
        const double y = station_y(diagram.line, plot, call.station);
        points.push_back({call.arrival, y});
        // A stop gives two points at the same height, drawn as a level stretch. A call with one
        // time gives a single point.
        if (call.departure != call.arrival)
            points.push_back({call.departure, y});
    }
    return points;
}

// Floors instead of truncating toward zero, so minutes before the first midnight get their own
// day: -1 and -1440 are day -1, 0 to 1439 day 0, 1440 day 1.
int day_of(int minute)
{
    return minute >= 0 ? minute / kDay : -((-minute + kDay - 1) / kDay);
}

// Skipping a repeat keeps add_wrapped's size checks honest: a path with more than one entry really
// has two different points to join.
void add_point(std::vector<QPointF>& path, QPointF point)
{
    if (path.empty() || path.back() != point)
        path.push_back(point);
}

// Splits the run at every midnight it crosses: the line leaves at the right edge and comes back in at the left,
// at the height it had reached.
void add_wrapped(std::vector<std::vector<QPointF>>& paths, const std::vector<Timed>& points, const QRectF& plot)
{
    std::vector<QPointF> path;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Timed& now = points[i];
        if (i > 0) {
            const Timed& before = points[i - 1];
            // Runs once per midnight crossed, and not at all within one day. When it does run, now
            // is later than before, so the division below is never by zero.
            for (int day = day_of(before.minute) + 1; day <= day_of(now.minute); ++day) {
                const int edge = day * kDay;
                // The share of the way covered at midnight. From minute 1430 at y 100 to minute
                // 1450 at y 140, the edge is 1440, the share 0.5 and the crossing height 120.
                const double share = double(edge - before.minute) / (now.minute - before.minute);
                const double y = before.y + (now.y - before.y) * share;
                // The right edge is given outright because minute_x maps 1440 to 0, the left edge.
                add_point(path, {plot.right(), y});
                if (path.size() > 1)
                    paths.push_back(std::move(path));
                path = {QPointF(plot.left(), y)};
            }
        }
        add_point(path, {minute_x(plot, now.minute), now.y});
    }
    // A run whose last point falls exactly on midnight leaves only the left-edge point here. It is
    // dropped, and the line ends at the right edge.
    if (path.size() > 1)
        paths.push_back(std::move(path));
}

DrawnTrain draw_train(const Diagram& diagram, std::size_t index, const DrawingStyle& style, const QRectF& plot)
{
    const DiagramTrain& train = diagram.trains[index];
    DrawnTrain drawn;
    drawn.train = index;
    drawn.numbers = q(train.numbers);
    drawn.colour =
        readable_colour(style.class_colours[static_cast<std::size_t>(train.train_class)], style.background, style.ink);
    for (const DiagramPiece& piece : train.pieces)
        add_wrapped(drawn.paths, timed_points(diagram, piece, plot), plot);
    // The labels take their places from the first and last path, so a train without any path gets
    // none.
    if (drawn.paths.empty())
        return drawn;
    const double size = style.font_size * 0.8;
    const std::uint32_t colour = drawn.colour;
    // Each end shows the number listed for that very call, so a train that changes number on the
    // way can carry two different ones. The joint number stands in where the call has none.
    const auto number = [&](const DiagramCall& call) {
        return q(call.train_no.empty() ? train.numbers : call.train_no);
    };
    const QPointF first = drawn.paths.front().front();
    const QPointF last = drawn.paths.back().back();
    const double gap = size * 0.25;
    // Beside the line's ends, outward; turned inward where that would run over the station names.
    const QString start = number(train.pieces.front().calls.front());
    // With a font size of 8 the label is 6.4 high and the gap 1.6. "G1" is estimated at 7.68 wide,
    // so it stands outside only if the line starts at least 9.28 right of the plot's edge.
    const bool start_out = first.x() - gap - estimated_width(start, size) >= plot.left();
    drawn.labels.push_back({{first.x() + (start_out ? -gap : gap), first.y() + size * 0.35},
                            start,
                            size,
                            start_out ? Anchor::End : Anchor::Start,
                            colour});
    const QString end = number(train.pieces.back().calls.back());
    const bool end_out = last.x() + gap + estimated_width(end, size) <= plot.right();
    drawn.labels.push_back({{last.x() + (end_out ? gap : -gap), last.y() + size * 0.35},
                            end,
                            size,
                            end_out ? Anchor::Start : Anchor::End,
                            colour});
    return drawn;
}

QString placement_text(const PlacedLine& line)
{
    return line.placement == Placement::Kilometres ? QStringLiteral("车站按里程排列")
                                                   : QStringLiteral("车站按标尺（相邻两站间最短运行时分）排列");
}

// Draws on the placed line's notes, not on the diagram's own. With five notes the result is the
// placement, three notes and a line counting the other two, so there are never more than five
// lines. lay_out sizes the bottom margin by this count.
std::vector<QString> caption_lines(const Diagram& diagram)
{
    std::vector<QString> lines{placement_text(diagram.line)};
    const std::vector<std::string>& notes = diagram.line.notes;
    for (std::size_t i = 0; i < notes.size() && i < kCaptionNotes; ++i)
        lines.push_back(q(notes[i]));
    if (notes.size() > kCaptionNotes)
        lines.push_back(QStringLiteral("……另有%1条说明").arg(notes.size() - kCaptionNotes));
    return lines;
}

void add_grid(DiagramDrawing& drawing, const Diagram& diagram, const DrawingStyle& style)
{
    const QRectF& plot = drawing.plot;
    // The width of ten minutes: 144 steps span the day. Every sixth step is a full hour, and every
    // 36th, at 0, 6, 12, 18 and 24 o'clock, gets the heavier line.
    const double ten = plot.width() / (kDay / 10);
    // Capped at a quarter of the height so that the top and bottom ticks cannot meet in a very low
    // plot.
    const double tick = std::min(style.font_size * 0.4, plot.height() / 4);
    for (int step = 0; step <= kDay / 10; ++step) {
        const double x = plot.left() + ten * step;
        if (step % 6 == 0) {
            drawing.grid.push_back({{x, plot.top()}, {x, plot.bottom()}, step % 36 == 0 ? 1.0 : 0.6, style.grid});
            continue;
        }
        // Lines for every ten minutes only where they stand apart; the ticks always.
        if (ten >= style.font_size * 1.2)
            drawing.grid.push_back({{x, plot.top()}, {x, plot.bottom()}, 0.4, style.faint});
        drawing.grid.push_back({{x, plot.top()}, {x, plot.top() + tick}, 0.6, style.grid});
        drawing.grid.push_back({{x, plot.bottom() - tick}, {x, plot.bottom()}, 0.6, style.grid});
    }
    for (std::size_t i = 0; i < diagram.line.line.stations.size(); ++i) {
        const double y = station_y(diagram.line, plot, i);
        drawing.grid.push_back({{plot.left(), y}, {plot.right(), y}, 0.6, style.grid});
    }
    // The frame comes after the hour and station lines that share its edges, so that in list order
    // the ink lies on top of them.
    drawing.grid.push_back({plot.topLeft(), plot.topRight(), 1.0, style.ink});
    drawing.grid.push_back({plot.bottomLeft(), plot.bottomRight(), 1.0, style.ink});
    drawing.grid.push_back({plot.topLeft(), plot.bottomLeft(), 1.0, style.ink});
    drawing.grid.push_back({plot.topRight(), plot.bottomRight(), 1.0, style.ink});
}

void add_texts(DiagramDrawing& drawing, const Diagram& diagram, const DrawingStyle& style,
               const std::vector<QString>& caption)
{
    const QRectF& plot = drawing.plot;
    const double size = style.font_size;
    const double pad = size * 0.6;
    const std::vector<LineStation>& stations = diagram.line.line.stations;
    // Stations closer than a line of text are named on one side only, taking turns, so neighbours a kilometre
    // apart stay readable; one with no room on either side goes where there is most.
    double last_left = -1e9;
    double last_right = -1e9;
    const double room = size * 1.05;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const double y = station_y(diagram.line, plot, i);
        const bool left_fits = y - last_left >= room;
        const bool right_fits = y - last_right >= room;
        // At size 8 the room is 8.4. Stations at y 0, 5 and 10 are named on both sides, on the
        // left, and on the right: the second fits nowhere and the tie goes left, the third is 10
        // below the last right-hand name.
        const bool left = left_fits || (!right_fits && last_left <= last_right);
        // Falling back to the right whenever the left was not taken means no station goes unnamed.
        const bool right = right_fits || !left;
        if (left) {
            drawing.texts.push_back(
                {{plot.left() - pad, y + size * 0.35}, q(stations[i].name), size, Anchor::End, style.ink});
            last_left = y;
        }
        if (right) {
            drawing.texts.push_back(
                {{plot.right() + pad, y + size * 0.35}, q(stations[i].name), size, Anchor::Start, style.ink});
            last_right = y;
        }
    }
    for (int hour = 0; hour <= 24; ++hour) {
        const double x = plot.left() + plot.width() * hour / 24;
        drawing.texts.push_back(
            {{x, plot.top() - size * 0.45}, QString::number(hour), size, Anchor::Middle, style.ink});
        drawing.texts.push_back(
            {{x, plot.bottom() + size * 1.2}, QString::number(hour), size, Anchor::Middle, style.ink});
    }
    drawing.texts.push_back({{pad, pad + size * 1.2}, drawing.title, size * 1.3, Anchor::Start, style.ink, true});
    // The start of 2.8 and the step of 1.25 text heights match the bottom margin in lay_out.
    // Change them together, or the caption runs off the drawing.
    double baseline = plot.bottom() + size * 2.8;
    for (const QString& line : caption) {
        drawing.texts.push_back({{plot.left(), baseline}, line, size * 0.9, Anchor::Start, style.ink});
        baseline += size * 1.25;
    }
}

} // namespace

// Each step blends from the original colour, so the shares do not compound. The tenth step reaches
// the ink, which is returned whatever its own contrast; a colour that already reads comes back
// unchanged.
std::uint32_t readable_colour(std::uint32_t colour, std::uint32_t background, std::uint32_t ink)
{
    std::uint32_t shown = colour;
    for (double share = 0.1; contrast(shown, background) < kTrainContrast && share <= 1.0; share += 0.1)
        shown = blend(colour, ink, share);
    return shown;
}

DrawingStyle page_style()
{
    DrawingStyle style;
    style.class_colours = kClassColours;
    return style;
}

// Goes by UTF-16 unit: "G1" at size 10 is 12 wide. A character outside the basic plane is two
// surrogates, both above the limit, and counts as two ems.
double estimated_width(const QString& text, double size)
{
    double ems = 0;
    for (const QChar c : text)
        ems += c.unicode() >= 0x2E80 ? 1.0 : 0.6;
    return ems * size;
}

double minute_x(const QRectF& plot, int minute)
{
    // The second remainder brings negative minutes into the day: -10 becomes 1430. A full 1440
    // becomes 0.
    const int in_day = ((minute % kDay) + kDay) % kDay;
    return plot.left() + plot.width() * in_day / kDay;
}

// Scales by the last position, so kilometres and ruler minutes work alike: positions 0, 10 and 40
// on a height of 400 lie 0, 100 and 400 below the top. With no positions, a last one of 0 or an
// index past the end, the top is returned.
double station_y(const PlacedLine& line, const QRectF& plot, std::size_t station)
{
    const double last = line.position.empty() ? 0 : line.position.back();
    if (last <= 0 || station >= line.position.size())
        return plot.top();
    return plot.top() + plot.height() * line.position[station] / last;
}

QString diagram_title(const Diagram& diagram)
{
    const std::string& name = diagram.line.line.name;
    return name.empty() ? QStringLiteral("运行图") : q(name) + QStringLiteral(" 运行图");
}

QString clock_text(int minute)
{
    const int in_day = ((minute % kDay) + kDay) % kDay;
    return QStringLiteral("%1:%2").arg(in_day / 60, 2, 10, QChar(u'0')).arg(in_day % 60, 2, 10, QChar(u'0'));
}

DiagramDrawing lay_out(const Diagram& diagram, const DrawingStyle& style)
{
    DiagramDrawing drawing;
    drawing.title = diagram_title(diagram);
    drawing.size = style.size;
    drawing.background = style.background;
    // One unit wide at every size: on a screen the one-pixel antialiased line is the quick one to paint, and a
    // page's point is a fine line on paper.
    drawing.train_width = 1;
    const double size = style.font_size;
    double names = 0;
    for (const LineStation& station : diagram.line.line.stations)
        names = std::max(names, estimated_width(q(station.name), size));
    const std::vector<QString> caption = caption_lines(diagram);
    const double side = names + size * 1.2;
    const double top = size * 4.2;
    // Hour figures, caption and a last strip of space. At font size 8 with two caption lines this
    // is 42.4, with baselines 22.4 and 32.4 below the plot.
    const double bottom = size * 2.2 + caption.size() * size * 1.25 + size * 0.6;
    // At least one unit each way, so a small drawing never gives the plot a zero or negative
    // extent.
    drawing.plot = QRectF(side, top, std::max(1.0, style.size.width() - 2 * side),
                          std::max(1.0, style.size.height() - top - bottom));
    add_grid(drawing, diagram, style);
    add_texts(drawing, diagram, style, caption);
    for (std::size_t i = 0; i < diagram.trains.size(); ++i) {
        // A list shorter than the trains hides those past its end. Since hidden trains are
        // skipped, a place in drawing.trains is not an index into the diagram; DrawnTrain::train
        // holds that.
        if (style.shown.empty() || (i < style.shown.size() && style.shown[i]))
            drawing.trains.push_back(draw_train(diagram, i, style, drawing.plot));
    }
    return drawing;
}

} // namespace ostrel::diagram
