// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <span>

class QPainter;
class QPalette;
class QWidget;

namespace ostrel {

// What the two hourly charts share: a value axis with round steps, the hours under the columns, a legend above.
namespace chart_painting {

// The axis' top for a largest value: a whole number of round steps (1, 2 or 5 times a power of ten).
int axis_top(int most);

// The widget's area for the columns, leaving room for the legend above, the hours below and the values left.
QRectF plot_area(const QWidget& widget, int top);

// The slot of an hour across the plot, and the hour under an x, if any.
double hour_slot(const QRectF& plot);
int hour_at(const QRectF& plot, double x);

// On a dark window the palette's darker colours are lifted a little, keeping their hue, so every column stands off
// the background.
QColor series_colour(std::uint32_t rgb, const QPalette& palette);

void paint_value_grid(QPainter& painter, const QWidget& widget, const QRectF& plot, int top);
void paint_hours(QPainter& painter, const QWidget& widget, const QRectF& plot);
void paint_legend(QPainter& painter, const QWidget& widget, const QRectF& plot, std::span<const QString> names,
                  std::span<const std::uint32_t> colours);

} // namespace chart_painting

} // namespace ostrel
