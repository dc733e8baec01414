// SPDX-License-Identifier: MIT
#pragma once

#include "diagram/diagram_drawing.h"
#include "picture/diagram_painter.h"

#include <QImage>
#include <QThread>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace ostrel {

// One frame of the view: the part of the drawing at `offset` the size of the image, which the caller makes (its
// size, pixel ratio and dots) on the window's thread.
struct DiagramFrame {
    std::shared_ptr<const diagram::DiagramDrawing> drawing;
    std::optional<std::size_t> highlighted;
    QPointF offset;
    QImage image;
    std::uint64_t serial = 0; // rising: a later frame shows the view's later state
    std::uint64_t look = 0;   // what the picture shows but for zoom and pan: colours, trains shown, the choice
    std::uint64_t texts = 0;  // changes when the laid-out texts may no longer fit the font
};

// Paints the frame's image, laying out texts through `cache`.
void paint_frame(DiagramFrame& frame, picture::TextCache& cache);

// Paints frames on a thread of its own, so zooming and panning never wait for a frame's half a million pixels of
// line. Only the newest frame asked for is painted: one asked for while another waits replaces it.
class DiagramRenderer {
public:
    // `done` is called on the thread of `receiver` with each frame painted; `receiver` outlives the renderer.
    DiagramRenderer(QObject* receiver, std::function<void(DiagramFrame)> done);
    ~DiagramRenderer();
    DiagramRenderer(const DiagramRenderer&) = delete;
    DiagramRenderer& operator=(const DiagramRenderer&) = delete;

    void request(DiagramFrame frame);

private:
    void run();

    QObject* receiver_; // outlives the thread
    std::function<void(DiagramFrame)> done_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<DiagramFrame> waiting_;
    bool stopping_ = false;
    std::unique_ptr<QThread> thread_;
};

} // namespace ostrel
