// SPDX-License-Identifier: MIT
#include "window/diagram_view.h"

#include "picture/diagram_painter.h"
#include "profile/profile_colours.h"
#include "window/chart_painting.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// Shows a train diagram that can be zoomed, panned and pointed at. relayout builds a drawing at
// the zoomed size, and paintEvent shows it through a painted frame: zooming and panning stretch
// the last frame until the renderer's thread delivers a new one, while a changed look is painted
// at once. serials_ orders the frames, look_ marks changes other than zoom and pan, and
// texts_epoch_ tells when laid-out texts are stale. Pointer positions are in widget coordinates,
// and adding offset_ gives the place in the drawing. The view keeps only a pointer to the diagram,
// which must stay alive until another is set.
constexpr double kMostZoom = 16;
constexpr double kZoomStep = 1.25;
// How near the pointer must come to a train's line to point at it, in pixels.
constexpr double kReach = 5;
// A press that moves further than this pans instead of clicking.
constexpr double kDragStart = 4;

std::uint32_t rgb_of(const QColor& colour)
{
    // Masks off the alpha byte, so opaque white 0xFFFFFFFF becomes 0xFFFFFF.
    return colour.rgb() & 0xFFFFFF;
}

QColor mixed(const QColor& from, const QColor& to, double share)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * share),
                            float(from.greenF() + (to.greenF() - from.greenF()) * share),
                            float(from.blueF() + (to.blueF() - from.blueF()) * share));
}

// Projects p onto the segment and clamps to its ends. For a (0,0) and b (10,0), p (3,4) gives t =
// 30/100 = 0.3 and distance 4, while p (13,4) clamps t to 1 and gives 5. A segment of no length
// measures to a.
double distance_to_segment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double length = QPointF::dotProduct(ab, ab);
    const double t = length > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + ab * t);
    return std::hypot(d.x(), d.y());
}

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

DiagramView::DiagramView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("diagram_view"));
    setAccessibleName(QStringLiteral("运行图"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held, and hovering would show no
    // tooltip.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(320, 240);
    // An empty drawing rather than null, so the methods can dereference drawing_ before a diagram
    // is set.
    drawing_ = std::make_shared<const diagram::DiagramDrawing>();
    renderer_ =
        std::make_unique<DiagramRenderer>(this, [this](DiagramFrame frame) { frame_painted(std::move(frame)); });
    update_description();
}

DiagramView::~DiagramView() = default;

void DiagramView::set_diagram(const diagram::Diagram* diagram)
{
    diagram_ = diagram;
    // The texts are kept by what they say, wherever a zoom puts them: only another line's are others.
    texts_.clear();
    // The renderer's thread has its own text cache and clears it when a frame brings a different
    // epoch.
    ++texts_epoch_;
    shown_.assign(diagram ? diagram->trains.size() : 0, true);
    // The old index means nothing in the new diagram and must go before relayout, whose
    // description looks it up. No train_selected is emitted here.
    selected_.reset();
    relayout();
}

void DiagramView::set_shown(std::vector<bool> shown)
{
    shown_ = std::move(shown);
    // A train that is now hidden cannot stay selected; select also tells the listeners.
    if (selected_ && (*selected_ >= shown_.size() || !shown_[*selected_]))
        select(std::nullopt);
    relayout();
}

void DiagramView::select(std::optional<std::size_t> train)
{
    // Choosing the same train again neither repaints nor emits.
    if (train == selected_)
        return;
    selected_ = train;
    // The highlight is part of the look, so the next paint is made at once. The drawing itself
    // stays as it is.
    ++look_;
    update_description();
    update();
    emit train_selected(train);
}

diagram::DrawingStyle DiagramView::style(QSizeF size, double font_size) const
{
    const QPalette& colours = palette();
    diagram::DrawingStyle style;
    style.size = size;
    style.font_size = font_size;
    const QColor base = colours.color(QPalette::Base);
    const QColor text = colours.color(QPalette::Text);
    style.background = rgb_of(base);
    style.ink = rgb_of(text);
    style.grid = rgb_of(mixed(base, text, 0.35));
    style.faint = rgb_of(mixed(base, text, 0.12));
    // The profile's classes in the profile charts' own tones, lifted on a dark theme.
    for (std::size_t i = 0; i < kTrainClassCount; ++i)
        style.class_colours[i] = rgb_of(chart_painting::series_colour(kClassColours[i], colours));
    style.shown = shown_;
    return style;
}

diagram::DiagramDrawing DiagramView::drawing_at(QSizeF size, double font_size) const
{
    return diagram_ ? diagram::lay_out(*diagram_, style(size, font_size)) : diagram::DiagramDrawing{};
}

void DiagramView::relayout(bool same_look)
{
    // Only zooming passes true, which lets the last frame stand in. Other callers raise look_ and
    // so rule that frame out.
    if (!same_look)
        ++look_;
    const QFontInfo info(font());
    // A new object each time: comparing pointers is enough to tell layouts apart, and a frame
    // still being painted keeps its own drawing alive. The font size does not follow the zoom.
    drawing_ = std::make_shared<const diagram::DiagramDrawing>(
        drawing_at(QSizeF(width() * zoom_, height() * zoom_), std::max(8, info.pixelSize())));
    clamp_offset();
    update_description();
    update();
}

void DiagramView::clamp_offset()
{
    // The offset runs from 0 to the part that does not fit: a view 800 wide at zoom 2.5 allows
    // 2000 - 800 = 1200, and at zoom 1 only 0.
    offset_.setX(std::clamp(offset_.x(), 0.0, std::max(0.0, width() * zoom_ - width())));
    offset_.setY(std::clamp(offset_.y(), 0.0, std::max(0.0, height() * zoom_ - height())));
}

void DiagramView::set_zoom(double zoom, QPointF anchor)
{
    zoom = std::clamp(zoom, 1.0, kMostZoom);
    // Further steps at either limit end here, without a new layout.
    if (zoom == zoom_)
        return;
    // The moment and the place under the anchor stay under it: the margins keep their size, so the plot's own
    // share is kept, not the canvas'.
    const QRectF before = drawing_->plot;
    // The anchor as a share of the plot. In a view 800 wide with the plot at 60 and 700 wide, an
    // anchor at 410 with no offset gives 350/700 = 0.5. At zoom 2 the plot is 1500 wide, so the
    // new offset is 60 + 750 - 410 = 400.
    const double across = before.width() > 0 ? (anchor.x() + offset_.x() - before.left()) / before.width() : 0;
    const double down = before.height() > 0 ? (anchor.y() + offset_.y() - before.top()) / before.height() : 0;
    zoom_ = zoom;
    relayout(true);
    const QRectF after = drawing_->plot;
    // relayout only schedules a repaint, so setting the offset after it still comes before the
    // next paint.
    offset_ = QPointF(after.left() + across * after.width(), after.top() + down * after.height()) - anchor;
    // Near the edges the clamp wins, and the anchor's place may shift.
    clamp_offset();
}

void DiagramView::pan_by(QPointF by)
{
    offset_ += by;
    clamp_offset();
    update();
}

std::optional<std::size_t> DiagramView::train_at(QPointF point) const
{
    const QPointF at = point + offset_;
    std::optional<std::size_t> nearest;
    // Starting at the reach rules out lines farther away; one at exactly that distance counts only
    // if its train is selected.
    double best = kReach;
    for (const diagram::DrawnTrain& train : drawing_->trains) {
        for (const std::vector<QPointF>& path : train.paths) {
            // A path of a single point has no segment and cannot be hit.
            for (std::size_t i = 1; i < path.size(); ++i) {
                const double distance = distance_to_segment(at, path[i - 1], path[i]);
                // The chosen train wins a tie, so a click on it keeps it.
                if (distance < best || (distance == best && selected_ == train.train)) {
                    best = distance;
                    nearest = train.train;
                }
            }
        }
    }
    return nearest;
}

// Compares heights only, among the stations the train calls at. The first call wins a tie, and a
// train without calls yields 0. The train is an index into the diagram's trains, not the
// drawing's.
std::size_t DiagramView::nearest_station(std::size_t train, double canvas_y) const
{
    std::size_t nearest = 0;
    double best = std::numeric_limits<double>::max();
    for (const diagram::DiagramPiece& piece : diagram_->trains[train].pieces) {
        for (const diagram::DiagramCall& call : piece.calls) {
            const double distance =
                std::abs(diagram::station_y(diagram_->line, drawing_->plot, call.station) - canvas_y);
            if (distance < best) {
                best = distance;
                nearest = call.station;
            }
        }
    }
    return nearest;
}

QString DiagramView::hover_text(std::size_t train, QPointF point) const
{
    const diagram::DiagramTrain& shown = diagram_->trains[train];
    const std::size_t station = nearest_station(train, point.y() + offset_.y());
    QString text = QStringLiteral("%1（%2→%3）").arg(q(shown.numbers), q(shown.start_station), q(shown.end_station));
    for (const diagram::DiagramPiece& piece : shown.pieces) {
        for (const diagram::DiagramCall& call : piece.calls) {
            // Calls at the same station in different pieces each add a line.
            if (call.station != station)
                continue;
            const QString name = q(diagram_->line.line.stations[station].name);
            // Equal times are shown as one clock time, different ones as arrival and departure.
            text += call.arrival == call.departure
                        ? QStringLiteral("\n%1 %2").arg(name, diagram::clock_text(call.arrival))
                        : QStringLiteral("\n%1 到%2 开%3")
                              .arg(name, diagram::clock_text(call.arrival), diagram::clock_text(call.departure));
        }
    }
    return text;
}

void DiagramView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!diagram_) {
        painter.fillRect(rect(), palette().color(QPalette::Base));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("选择线路后按“绘制”"));
        return;
    }
    if (frame_is_now()) {
        painter.drawImage(QPointF(0, 0), frame_.image);
    } else if (frame_.look == look_ && !frame_.image.isNull()) {
        paint_stale_frame(painter);
        // Asks once for each drawing and offset, so repaints that come while a frame is on its way
        // do not ask again.
        if (drawing_ != asked_drawing_ || offset_ != asked_offset_) {
            DiagramFrame frame = frame_now();
            asked_ = frame.serial;
            asked_drawing_ = drawing_;
            asked_offset_ = offset_;
            awaiting_ = true;
            renderer_->request(std::move(frame));
        }
    } else {
        // A new look is painted here and now, as a still picture is: only zooming and panning, which the last
        // frame stands in for, wait for the renderer.
        frame_ = frame_now();
        // Runs on the widget's thread with its own text cache, apart from the renderer's.
        paint_frame(frame_, texts_);
        asked_drawing_ = drawing_;
        asked_offset_ = offset_;
        awaiting_ = false;
        painter.drawImage(QPointF(0, 0), frame_.image);
    }
    paint_pinned_names(painter);
    if (hasFocus()) {
        painter.resetTransform();
        // The inset of one pixel keeps the two-pixel pen inside the widget.
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

DiagramFrame DiagramView::frame_now()
{
    DiagramFrame frame;
    frame.drawing = drawing_;
    frame.highlighted = selected_;
    frame.offset = offset_;
    frame.serial = ++serials_;
    frame.look = look_;
    frame.texts = texts_epoch_;
    const qreal ratio = devicePixelRatioF();
    // The image is in device pixels: 800 wide at a ratio of 1.5 makes 1200. Setting the ratio
    // below lets the painter go on in widget units.
    frame.image = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    frame.image.setDevicePixelRatio(ratio);
    // The texts take the screen's sizes, as they did painted on the widget itself.
    frame.image.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    // Converts dots per inch to dots per metre: 96 gives 3780.
    frame.image.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    return frame;
}

bool DiagramView::frame_is_now() const
{
    // Comparing drawing pointers suffices, since each relayout makes a new object.
    return frame_.look == look_ && frame_.drawing == drawing_ && frame_.offset == offset_ && !frame_.image.isNull() &&
           frame_.image.deviceIndependentSize() == QSizeF(size());
}

// The last frame moved and scaled so that its plot lies where the plot now is: blurred for the moment a zoom
// step's own frame takes, never a blank.
void DiagramView::paint_stale_frame(QPainter& painter)
{
    // The moved frame may not cover the whole widget, so the background goes first.
    painter.fillRect(rect(), QColor::fromRgb(QRgb(drawing_->background)));
    const QRectF& was = frame_.drawing->plot;
    const QRectF& now = drawing_->plot;
    const double across = was.width() > 0 ? now.width() / was.width() : 1;
    const double down = was.height() > 0 ? now.height() / was.height() : 1;
    // Where the old frame began, measured from its plot's corner. With plots at 60, widths 700 and
    // 1500, a frame offset of 0 and a new offset of 400, image x 410 lands at (410 - 60) *
    // 1500/700 + 60 - 400 = 410, the spot the zoom was anchored to.
    const QPointF from = frame_.offset - was.topLeft();
    painter.setTransform(QTransform(across, 0, 0, down, now.left() + from.x() * across - offset_.x(),
                                    now.top() + from.y() * down - offset_.y()));
    painter.drawImage(QPointF(0, 0), frame_.image);
    painter.resetTransform();
}

void DiagramView::frame_painted(DiagramFrame frame)
{
    // Frames from earlier requests leave the flag set.
    if (frame.serial == asked_)
        awaiting_ = false;
    if (frame.serial < frame_.serial || frame.look != look_)
        return;
    frame_ = std::move(frame);
    update();
}

// Zoomed in, the stations' names and the hours would scroll out of sight with the drawing's edges: they stay on
// the view's left and top edges, over a band of the background.
void DiagramView::paint_pinned_names(QPainter& painter)
{
    const QRectF& plot = drawing_->plot;
    const bool left = offset_.x() > 0;
    const bool top = offset_.y() > 0;
    if (!left && !top)
        return;
    std::vector<diagram::DrawnText> names;
    std::vector<diagram::DrawnText> hours;
    QSet<QString> pinned;
    for (diagram::DrawnText text : drawing_->texts) {
        // A station crowded onto one side has its name on the right only: the band names it too.
        const bool named_left = text.anchor == diagram::Anchor::End && text.at.x() < plot.left();
        const bool named_right = text.anchor == diagram::Anchor::Start && text.at.x() > plot.right();
        const bool hour = text.anchor == diagram::Anchor::Middle && text.at.y() < plot.top();
        if (left && (named_left || named_right) && !pinned.contains(text.text)) {
            pinned.insert(text.text); // a line names each station once
            // Ends the name 0.6 of its size left of the plot. Only its height follows the
            // scrolling; the hours below do the reverse.
            text.at = QPointF(plot.left() - text.size * 0.6, text.at.y() - offset_.y());
            text.anchor = diagram::Anchor::End;
            names.push_back(text);
        } else if (top && hour) {
            text.at = QPointF(text.at.x() - offset_.x(), text.at.y());
            hours.push_back(text);
        }
    }
    QColor band = QColor::fromRgb(QRgb(drawing_->background));
    // About nine tenths opaque, so the drawing shows through faintly.
    band.setAlpha(230);
    if (top) {
        painter.fillRect(QRectF(0, 0, width(), plot.top()), band);
        picture::paint_texts(painter, hours, &texts_);
    }
    // Painted after the hours, so the band covers hour labels that have scrolled left of the plot.
    if (left) {
        painter.fillRect(QRectF(0, 0, plot.left(), height()), band);
        picture::paint_texts(painter, names, &texts_);
    }
}

void DiagramView::resizeEvent(QResizeEvent* event)
{
    // The drawing's size comes from the widget's, and the raised look has the new size painted at
    // once instead of stretched.
    relayout();
    QWidget::resizeEvent(event);
}

void DiagramView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // Laid-out texts fit only the old font; the new epoch makes the renderer drop its own as
        // well.
        texts_.clear();
        ++texts_epoch_;
    }
    // The drawing carries the palette's colours and the font's size, so either change needs a new
    // one.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        relayout();
    QWidget::changeEvent(event);
}

void DiagramView::wheelEvent(QWheelEvent* event)
{
    const QPoint steps = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // A usual wheel notch is 120, one zoom step. Half a notch of 60 multiplies the zoom by the
        // square root of 1.25, about 1.118.
        set_zoom(zoom_ * std::pow(kZoomStep, steps.y() / 120.0), event->position());
    } else if (event->modifiers() & Qt::ShiftModifier) {
        // Shift turns the vertical wheel into sideways panning.
        pan_by({-double(steps.y()), 0});
    } else {
        pan_by({-double(steps.x()), -double(steps.y())});
    }
    event->accept();
}

void DiagramView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        drag_from_ = event->position();
        dragged_ = false;
    }
    QWidget::mousePressEvent(event);
}

void DiagramView::mouseMoveEvent(QMouseEvent* event)
{
    if (drag_from_ && (event->buttons() & Qt::LeftButton)) {
        const QPointF moved = event->position() - *drag_from_;
        // Until the drag begins, a move of (2,2) adds up to 4 and is ignored, while (3,2) makes 5
        // and pans. After that every move counts.
        if (dragged_ || moved.manhattanLength() > kDragStart) {
            dragged_ = true;
            // Negated so the drawing follows the pointer. The start point then moves along, so the
            // next event pans only by what is new.
            pan_by(-moved);
            drag_from_ = event->position();
        }
        return;
    }
    if (!diagram_)
        return;
    if (const std::optional<std::size_t> train = train_at(event->position()))
        QToolTip::showText(event->globalPosition().toPoint(), hover_text(*train, event->position()), this);
    else
        QToolTip::hideText();
}

void DiagramView::mouseReleaseEvent(QMouseEvent* event)
{
    // A click on an empty place clears the selection, since train_at then returns nothing.
    if (event->button() == Qt::LeftButton && !dragged_ && diagram_)
        select(train_at(event->position()));
    drag_from_.reset();
    dragged_ = false;
    QWidget::mouseReleaseEvent(event);
}

void DiagramView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !diagram_)
        return QWidget::mouseDoubleClickEvent(event);
    if (const std::optional<std::size_t> train = train_at(event->position())) {
        select(train);
        // The pointer's height picks which of the train's stations is asked for.
        const std::size_t station = nearest_station(*train, event->position().y() + offset_.y());
        emit route_requested(*train, q(diagram_->line.line.stations[station].name));
    }
}

void DiagramView::step_selection(int step)
{
    if (drawing_->trains.empty())
        return;
    const auto count = static_cast<long>(drawing_->trains.size());
    // With nothing selected, a step forward lands on the first train and a step back on the last.
    long at = step > 0 ? -1 : count;
    for (long i = 0; i < count && selected_; ++i) {
        if (drawing_->trains[std::size_t(i)].train == *selected_)
            at = i;
    }
    // The ends do not wrap: with 5 trains, stepping on from index 4 stays there.
    at = std::clamp(at + step, 0L, count - 1);
    select(drawing_->trains[std::size_t(at)].train);
}

void DiagramView::keyPressEvent(QKeyEvent* event)
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    // An arrow key moves by a tenth of the view.
    const double across = width() / 10.0;
    const double down = height() / 10.0;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return set_zoom(zoom_ * kZoomStep, centre);
    case Qt::Key_Minus:
        return set_zoom(zoom_ / kZoomStep, centre);
    case Qt::Key_0:
        return set_zoom(1, centre);
    case Qt::Key_Left:
        return pan_by({-across, 0});
    case Qt::Key_Right:
        return pan_by({across, 0});
    case Qt::Key_Up:
        return pan_by({0, -down});
    case Qt::Key_Down:
        return pan_by({0, down});
    case Qt::Key_PageDown:
        return step_selection(1);
    case Qt::Key_PageUp:
        return step_selection(-1);
    case Qt::Key_Escape:
        // Without a selection, Escape goes on to QWidget, which leaves it to the parent.
        if (selected_)
            return select(std::nullopt);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected_ && diagram_ && !diagram_->trains[*selected_].pieces.empty()) {
            const diagram::DiagramTrain& train = diagram_->trains[*selected_];
            // Opens at the train's first call; a piece must hold at least one call for this.
            const std::size_t station = train.pieces.front().calls.front().station;
            return emit route_requested(*selected_, q(diagram_->line.line.stations[station].name));
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

// What a screen reader says of the picture it cannot see.
void DiagramView::update_description()
{
    if (!diagram_) {
        setAccessibleDescription(QStringLiteral("还没有绘制运行图"));
        return;
    }
    // The title and train count come from the drawing, so relayout replaces drawing_ before
    // calling this.
    QString text = QStringLiteral("%1：%2站，显示%3趟列车。加号、减号缩放，方向键移动，PageDown/PageUp逐趟选择，"
                                  "回车打开所选列车的经停")
                       .arg(drawing_->title)
                       .arg(diagram_->line.line.stations.size())
                       .arg(drawing_->trains.size());
    if (selected_)
        text += QStringLiteral("。已选中%1").arg(q(diagram_->trains[*selected_].numbers));
    setAccessibleDescription(text);
}

} // namespace ostrel
