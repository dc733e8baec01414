// SPDX-License-Identifier: MIT
#include "bench_fixtures.h"
#include "diagram_generator.h"

#include "diagram/diagram_svg.h"
#include "picture/diagram_pdf.h"
#include "window/diagram_view.h"

#include <QCoreApplication>
#include <QImage>
#include <map>
#include <stdexcept>

namespace ostrel::bench {

namespace {

// A national line: 60 stations, about 500 trains both ways.
constexpr std::size_t kStations = 60;

const diagram::Diagram& national_line(int trains)
{
    static std::map<int, diagram::Diagram> made;
    auto found = made.find(trains);
    if (found == made.end())
        found = made.emplace(trains, generated_diagram(kStations, std::size_t(trains))).first;
    return found->second;
}

// The view as the window shows it, full screen, every train shown.
struct FullScreen {
    explicit FullScreen(int trains) : image(1920, 1080, QImage::Format_ARGB32_Premultiplied)
    {
        view.resize(1920, 1080);
        view.set_diagram(&national_line(trains));
        if (view.drawing().trains.size() != national_line(trains).trains.size())
            throw std::runtime_error("not every train is drawn");
    }
    // What the event loop waits for: a paint event, which shows the newest frame painted (moved and scaled from the
    // last one while its own is painted).
    void paint() { view.render(&image); }
    // Until the view's own frame is painted on the renderer's thread and shown.
    void settle()
    {
        while (view.painting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        paint();
    }

    DiagramView view;
    QImage image;
};

// A paint event with the frame already painted.
void frame(benchmark::State& state, int trains)
{
    FullScreen screen(trains);
    for (auto _ : state)
        screen.paint();
}

// The whole frame, every train's line, painted into an image as the renderer's thread paints it.
void render(benchmark::State& state, int trains)
{
    FullScreen screen(trains);
    const auto drawing = std::make_shared<const diagram::DiagramDrawing>(screen.view.drawing());
    picture::TextCache texts;
    for (auto _ : state) {
        DiagramFrame frame{drawing, std::nullopt, QPointF(), QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied)};
        paint_frame(frame, texts);
        benchmark::DoNotOptimize(frame.image.constBits());
    }
}

// One Ctrl+wheel step, the first in from the whole day where the least is out of sight: the drawing laid out
// again at the new zoom and the paint event after it. `settled`: until the step's own frame is shown.
void zoom_step(benchmark::State& state, int trains, bool settled)
{
    FullScreen screen(trains);
    const QPointF centre(960, 540);
    bool in = true;
    for (auto _ : state) {
        screen.view.set_zoom(in ? 1.25 : 1.0, centre);
        screen.paint();
        if (settled)
            screen.settle();
        in = !in;
    }
    screen.settle();
}

// The Ctrl+wheel event's own work, before the frame it asks for: the whole screen's drawing laid out again.
void layout(benchmark::State& state, int trains)
{
    FullScreen screen(trains);
    for (auto _ : state)
        benchmark::DoNotOptimize(screen.view.drawing_at(QSizeF(1920 * 1.25, 1080 * 1.25), 13));
}

// A drag or an arrow key at zoom 4: the offset moved, and the paint event after it.
void pan_step(benchmark::State& state, int trains, bool settled)
{
    FullScreen screen(trains);
    screen.view.set_zoom(4, {960, 540});
    screen.settle();
    double step = 120;
    for (auto _ : state) {
        screen.view.pan_by({step, step / 2});
        screen.paint();
        if (settled)
            screen.settle();
        step = -step;
    }
    screen.settle();
}

// A mouse move over the busiest part of the day: the train under the pointer found and its times told.
void hover(benchmark::State& state, int trains)
{
    FullScreen screen(trains);
    const QPointF at(1000, 500);
    for (auto _ : state) {
        if (const std::optional<std::size_t> train = screen.view.train_at(at))
            benchmark::DoNotOptimize(screen.view.hover_text(*train, at));
    }
}

void pdf(benchmark::State& state, int trains)
{
    for (auto _ : state) {
        const QByteArray bytes = picture::diagram_pdf(diagram::lay_out(national_line(trains), diagram::page_style()));
        if (!bytes.startsWith("%PDF"))
            throw std::runtime_error("no PDF");
    }
}

void svg(benchmark::State& state, int trains)
{
    for (auto _ : state) {
        const QByteArray bytes = diagram::diagram_svg(diagram::lay_out(national_line(trains), diagram::page_style()));
        if (!bytes.contains("<polyline"))
            throw std::runtime_error("no trains in the SVG");
    }
}

} // namespace

void register_diagram_benchmarks()
{
    constexpr int trains = 500;
    const auto named = [](std::string name) { return name.append("/60x").append(std::to_string(trains)); };
    using Step = void (*)(benchmark::State&, int, bool);
    const auto settling = [](Step step, bool settled) {
        return [step, settled](benchmark::State& state, int arg) { step(state, arg, settled); };
    };
    register_checked(named("diagram_frame"), frame, trains);
    register_checked(named("diagram_render"), render, trains);
    register_checked(named("diagram_layout"), layout, trains);
    register_checked(named("diagram_zoom_step"), settling(zoom_step, false), trains);
    register_checked(named("diagram_zoom_settled"), settling(zoom_step, true), trains);
    register_checked(named("diagram_pan_step"), settling(pan_step, false), trains);
    register_checked(named("diagram_pan_settled"), settling(pan_step, true), trains);
    register_checked(named("diagram_hover"), hover, trains);
    register_checked(named("diagram_pdf"), pdf, trains);
    register_checked(named("diagram_svg"), svg, trains);
}

} // namespace ostrel::bench
