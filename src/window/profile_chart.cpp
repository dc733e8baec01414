// SPDX-License-Identifier: MIT
#include "window/profile_chart.h"

#include "model/qt_text.h"
#include "profile/profile_colours.h"
#include "profile/profile_figures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

constexpr int kMargin = 8;
constexpr int kSwatch = 10;
constexpr int kMostGridLines = 5;
// Of each hour's slot, the share the column takes.
constexpr double kColumnShare = 0.72;

// A step of 1, 2 or 5 times a power of ten that divides the top into at most kMostGridLines parts.
int grid_step(int most)
{
    for (int scale = 1;; scale *= 10) {
        for (const int step : {1, 2, 5}) {
            if (most <= step * scale * kMostGridLines)
                return step * scale;
        }
    }
}

// On a dark window the palette's darker colours are lifted a little, keeping their hue, so every column stands off
// the background.
QColor series_colour(std::uint32_t rgb, const QPalette& palette)
{
    const QColor colour = QColor::fromRgb(QRgb(rgb));
    if (palette.color(QPalette::Window).lightness() >= 128)
        return colour;
    const auto lift = [](int channel) { return channel + (255 - channel) * 25 / 100; };
    return QColor(lift(colour.red()), lift(colour.green()), lift(colour.blue()));
}

} // namespace

ProfileChart::ProfileChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("profile_chart"));
    setAccessibleName(QStringLiteral("每小时列车图"));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ProfileChart::set_profile(const StationProfile& profile)
{
    profile_ = profile;
    update_description();
    update();
}

void ProfileChart::set_by_kind(bool by_kind)
{
    by_kind_ = by_kind;
    update_description();
    update();
}

QSize ProfileChart::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("00 ")) * kHours + 60, 300};
}

QSize ProfileChart::minimumSizeHint() const
{
    return {kHours * 12 + 60, 160};
}

std::span<const std::uint32_t> ProfileChart::series_colours() const
{
    return by_kind_ ? std::span<const std::uint32_t>(kKindColours) : std::span<const std::uint32_t>(kClassColours);
}

std::size_t ProfileChart::series_count() const
{
    return by_kind_ ? kCallKindCount : kTrainClassCount;
}

int ProfileChart::counts_at(int hour, std::size_t series) const
{
    const auto at = static_cast<std::size_t>(hour);
    return by_kind_ ? profile_.by_kind[at][series] : profile_.by_class[at][series];
}

int ProfileChart::axis_top() const
{
    const int most = std::max(profile_.most_in_an_hour(), 1);
    const int step = grid_step(most);
    return (most + step - 1) / step * step;
}

QRectF ProfileChart::plot_area() const
{
    const QFontMetrics metrics = fontMetrics();
    const double left = metrics.horizontalAdvance(QString::number(axis_top())) + 2.0 * kMargin;
    const double top = metrics.height() + 2.0 * kMargin;
    const double bottom = metrics.height() + kMargin;
    return QRectF(left, top, std::max(1.0, width() - left - kMargin), std::max(1.0, height() - top - bottom));
}

QRectF ProfileChart::column_rect(int hour) const
{
    const QRectF plot = plot_area();
    const double slot = plot.width() / kHours;
    const double column = slot * kColumnShare;
    return QRectF(plot.left() + slot * hour + (slot - column) / 2, plot.top(), column, plot.height());
}

std::optional<int> ProfileChart::hour_at(QPointF point) const
{
    const QRectF plot = plot_area();
    if (point.y() < plot.top() || point.y() > plot.bottom() || point.x() < plot.left() || point.x() >= plot.right())
        return std::nullopt;
    return std::clamp(static_cast<int>((point.x() - plot.left()) / (plot.width() / kHours)), 0, kHours - 1);
}

void ProfileChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF plot = plot_area();
    paint_grid(painter, plot);
    paint_columns(painter, plot);
    paint_hours(painter, plot);
    paint_legend(painter);
}

void ProfileChart::paint_grid(QPainter& painter, const QRectF& plot) const
{
    const int top = axis_top();
    const int step = grid_step(top);
    const QFontMetrics metrics = fontMetrics();
    for (int value = 0; value <= top; value += step) {
        const double y = plot.bottom() - plot.height() * value / top;
        painter.setPen(palette().color(value == 0 ? QPalette::WindowText : QPalette::Mid));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(palette().color(QPalette::WindowText));
        const QString label = QString::number(value);
        painter.drawText(QPointF(plot.left() - kMargin - metrics.horizontalAdvance(label), y + metrics.ascent() / 2.0),
                         label);
    }
}

void ProfileChart::paint_columns(QPainter& painter, const QRectF& plot) const
{
    const double top = axis_top();
    const std::span<const std::uint32_t> colours = series_colours();
    // A line of the window's colour between two parts of a column keeps them apart where colours come close.
    const QPen separator(palette().color(QPalette::Window), 1);
    for (int hour = 0; hour < kHours; ++hour) {
        const QRectF slot = column_rect(hour);
        if (hovered_ == hour) {
            QColor highlight = palette().color(QPalette::Highlight);
            highlight.setAlpha(50);
            painter.fillRect(slot.adjusted(-2, 0, 2, 0), highlight);
        }
        double base = plot.bottom();
        for (std::size_t series = 0; series < series_count(); ++series) {
            const int count = counts_at(hour, series);
            if (count == 0)
                continue;
            const double height = plot.height() * count / top;
            const QRectF part(slot.left(), base - height, slot.width(), height);
            painter.fillRect(part, series_colour(colours[series], palette()));
            painter.setPen(separator);
            painter.drawLine(part.topLeft(), part.topRight());
            base -= height;
        }
    }
}

void ProfileChart::paint_hours(QPainter& painter, const QRectF& plot) const
{
    const QFontMetrics metrics = fontMetrics();
    const double slot = plot.width() / kHours;
    // Every hour where there is room for it, else every second or third.
    const int every = slot >= metrics.horizontalAdvance(QStringLiteral("00")) + 4 ? 1 : slot * 2 >= 20 ? 2 : 3;
    painter.setPen(palette().color(QPalette::WindowText));
    for (int hour = 0; hour < kHours; hour += every) {
        const QString label = QString::number(hour);
        const double x = plot.left() + slot * (hour + 0.5) - metrics.horizontalAdvance(label) / 2.0;
        painter.drawText(QPointF(x, plot.bottom() + metrics.ascent() + 3), label);
    }
}

void ProfileChart::paint_legend(QPainter& painter) const
{
    const QFontMetrics metrics = fontMetrics();
    const std::span<const std::uint32_t> colours = series_colours();
    double x = plot_area().left();
    const double y = kMargin;
    for (std::size_t series = 0; series < series_count(); ++series) {
        const QString name = qt_text(by_kind_ ? call_kind_name(static_cast<CallKind>(series))
                                              : train_class_name(static_cast<TrainClass>(series)));
        const QRectF swatch(x, y + (metrics.height() - kSwatch) / 2.0, kSwatch, kSwatch);
        painter.fillRect(swatch, series_colour(colours[series], palette()));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QPointF(swatch.right() + 4, y + metrics.ascent()), name);
        x = swatch.right() + 4 + metrics.horizontalAdvance(name) + 2 * kMargin;
    }
}

void ProfileChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    if (const std::optional<int> hour = hour_at(event->position()))
        emit hour_clicked(*hour);
}

void ProfileChart::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<int> hour = hour_at(event->position());
    if (hour != hovered_) {
        hovered_ = hour;
        update();
    }
    if (!hour)
        return QToolTip::hideText();
    QString tip = qt_text(hour_text(*hour)) + QStringLiteral("：共%1趟").arg(profile_.hour_total(*hour));
    for (std::size_t series = 0; series < series_count(); ++series) {
        const std::string_view name = by_kind_ ? call_kind_name(static_cast<CallKind>(series))
                                               : train_class_name(static_cast<TrainClass>(series));
        tip += QStringLiteral("\n%1：%2").arg(qt_text(name)).arg(counts_at(*hour, series));
    }
    QToolTip::showText(event->globalPosition().toPoint(), tip + QStringLiteral("\n点击只显示这一时段的列车"), this);
}

void ProfileChart::leaveEvent(QEvent* event)
{
    hovered_.reset();
    update();
    QWidget::leaveEvent(event);
}

// The chart's numbers for a screen reader, which cannot see the columns.
void ProfileChart::update_description()
{
    QStringList hours;
    for (int hour = 0; hour < kHours; ++hour) {
        if (const int total = profile_.hour_total(hour))
            hours.append(QStringLiteral("%1 %2趟").arg(qt_text(hour_text(hour))).arg(total));
    }
    setAccessibleDescription(hours.isEmpty() ? QStringLiteral("没有列车") : hours.join(QStringLiteral("，")));
}

} // namespace ostrel
