// SPDX-License-Identifier: MIT
#include "window/chart_painting.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace ostrel::chart_painting {

namespace {

constexpr int kHourCount = 24;
constexpr int kMargin = 8;
constexpr int kSwatch = 10;
constexpr int kMostGridLines = 5;

int grid_step(int most)
{
    for (int scale = 1;; scale *= 10) {
        for (const int step : {1, 2, 5}) {
            if (most <= step * scale * kMostGridLines)
                return step * scale;
        }
    }
}

} // namespace

int axis_top(int most)
{
    most = std::max(most, 1);
    const int step = grid_step(most);
    return (most + step - 1) / step * step;
}

QRectF plot_area(const QWidget& widget, int top)
{
    const QFontMetrics metrics = widget.fontMetrics();
    const double left = metrics.horizontalAdvance(QString::number(top)) + 2.0 * kMargin;
    const double above = metrics.height() + 2.0 * kMargin;
    const double below = metrics.height() + kMargin;
    return QRectF(left, above, std::max(1.0, widget.width() - left - kMargin),
                  std::max(1.0, widget.height() - above - below));
}

double hour_slot(const QRectF& plot)
{
    return plot.width() / kHourCount;
}

int hour_at(const QRectF& plot, double x)
{
    return std::clamp(static_cast<int>((x - plot.left()) / hour_slot(plot)), 0, kHourCount - 1);
}

QColor series_colour(std::uint32_t rgb, const QPalette& palette)
{
    const QColor colour = QColor::fromRgb(QRgb(rgb));
    if (palette.color(QPalette::Window).lightness() >= 128)
        return colour;
    const auto lift = [](int channel) { return channel + (255 - channel) * 25 / 100; };
    return QColor(lift(colour.red()), lift(colour.green()), lift(colour.blue()));
}

void paint_value_grid(QPainter& painter, const QWidget& widget, const QRectF& plot, int top)
{
    const int step = grid_step(top);
    const QFontMetrics metrics = widget.fontMetrics();
    const QPalette& palette = widget.palette();
    for (int value = 0; value <= top; value += step) {
        const double y = plot.bottom() - plot.height() * value / top;
        painter.setPen(palette.color(value == 0 ? QPalette::WindowText : QPalette::Mid));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(palette.color(QPalette::WindowText));
        const QString label = QString::number(value);
        painter.drawText(QPointF(plot.left() - kMargin - metrics.horizontalAdvance(label), y + metrics.ascent() / 2.0),
                         label);
    }
}

void paint_hours(QPainter& painter, const QWidget& widget, const QRectF& plot)
{
    const QFontMetrics metrics = widget.fontMetrics();
    const double slot = hour_slot(plot);
    // Every hour where there is room for it, else every second or third.
    const int every = slot >= metrics.horizontalAdvance(QStringLiteral("00")) + 4 ? 1 : slot * 2 >= 20 ? 2 : 3;
    painter.setPen(widget.palette().color(QPalette::WindowText));
    for (int hour = 0; hour < kHourCount; hour += every) {
        const QString label = QString::number(hour);
        const double x = plot.left() + slot * (hour + 0.5) - metrics.horizontalAdvance(label) / 2.0;
        painter.drawText(QPointF(x, plot.bottom() + metrics.ascent() + 3), label);
    }
}

void paint_legend(QPainter& painter, const QWidget& widget, const QRectF& plot, std::span<const QString> names,
                  std::span<const std::uint32_t> colours)
{
    const QFontMetrics metrics = widget.fontMetrics();
    double x = plot.left();
    const double y = kMargin;
    for (std::size_t series = 0; series < names.size(); ++series) {
        const QRectF swatch(x, y + (metrics.height() - kSwatch) / 2.0, kSwatch, kSwatch);
        painter.fillRect(swatch, series_colour(colours[series], widget.palette()));
        painter.setPen(widget.palette().color(QPalette::WindowText));
        painter.drawText(QPointF(swatch.right() + 4, y + metrics.ascent()), names[series]);
        x = swatch.right() + 4 + metrics.horizontalAdvance(names[series]) + 2 * kMargin;
    }
}

} // namespace ostrel::chart_painting
