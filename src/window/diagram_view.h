// SPDX-License-Identifier: MIT
#pragma once

#include "diagram/diagram_drawing.h"
#include "picture/diagram_painter.h"
#include "window/diagram_renderer.h"

#include <QWidget>
#include <memory>
#include <optional>

class QPainter;

namespace ostrel {

// The painted 运行图: zoomed with Ctrl+wheel or +/−/0, panned with the wheel, a drag or the arrows. Hovering a
// train tells its number and times at the nearest station; a click (or PageDown/PageUp) picks it, a double-click
// (or Enter) asks for its route.
class DiagramView : public QWidget {
    Q_OBJECT
public:
    explicit DiagramView(QWidget* parent = nullptr);
    ~DiagramView() override;

    // The view keeps a pointer: the diagram outlives it or is set again.
    void set_diagram(const diagram::Diagram* diagram);
    // One per train of the diagram.
    void set_shown(std::vector<bool> shown);
    void select(std::optional<std::size_t> train);
    std::optional<std::size_t> selected() const { return selected_; }

    double zoom() const { return zoom_; }
    void set_zoom(double zoom, QPointF anchor);
    QPointF offset() const { return offset_; }
    void pan_by(QPointF by);

    // The train whose line passes within a few pixels of a point of the widget, and what hovering there says.
    std::optional<std::size_t> train_at(QPointF point) const;
    QString hover_text(std::size_t train, QPointF point) const;

    // The drawing as shown at zoom 1 in the widget's palette, for the pictures exported.
    diagram::DiagramDrawing drawing_at(QSizeF size, double font_size) const;
    const diagram::DiagramDrawing& drawing() const { return *drawing_; }
    // Whether a frame of the view as it now stands is still being painted: meanwhile the last one is shown, moved
    // and scaled to match.
    bool painting() const { return awaiting_; }

    QSize sizeHint() const override { return {1200, 700}; }

signals:
    void train_selected(std::optional<std::size_t> train);
    void route_requested(std::size_t train, const QString& station);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    diagram::DrawingStyle style(QSizeF size, double font_size) const;
    void relayout(bool same_look = false);
    DiagramFrame frame_now();
    bool frame_is_now() const;
    void paint_stale_frame(QPainter& painter);
    void frame_painted(DiagramFrame frame);
    void clamp_offset();
    void step_selection(int step);
    std::size_t nearest_station(std::size_t train, double canvas_y) const;
    void update_description();
    void paint_pinned_names(QPainter& painter);

    const diagram::Diagram* diagram_ = nullptr;
    std::vector<bool> shown_;
    std::shared_ptr<const diagram::DiagramDrawing> drawing_; // shared with the frames being painted
    picture::TextCache texts_;                               // of the diagram's texts, at the widget's font
    std::optional<std::size_t> selected_;
    double zoom_ = 1;
    QPointF offset_;
    std::optional<QPointF> drag_from_;
    bool dragged_ = false;
    // The frame shown, and the view's state the renderer was last asked to paint.
    DiagramFrame frame_;
    std::uint64_t look_ = 1; // changes with anything but zoom and pan that changes the picture
    std::uint64_t serials_ = 0;
    std::uint64_t texts_epoch_ = 0;
    std::uint64_t asked_ = 0;
    std::shared_ptr<const diagram::DiagramDrawing> asked_drawing_;
    QPointF asked_offset_;
    bool awaiting_ = false;
    std::unique_ptr<DiagramRenderer> renderer_;
};

} // namespace ostrel
