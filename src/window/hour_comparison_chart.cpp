// SPDX-License-Identifier: MIT
#include "window/hour_comparison_chart.h"

#include "profile/profile_figures.h"
#include "window/chart_painting.h"

#include <QPainter>
#include <algorithm>

namespace ostrel {

namespace {

// Orange and blue: the pair that stays apart for every common kind of colour blindness, and in grey.
constexpr std::array<std::uint32_t, 2> kSideColours = {0xE69F00, 0x0072B2};
// Of each hour's slot, the share the two columns take together.
constexpr double kPairShare = 0.8;

} // namespace

HourComparisonChart::HourComparisonChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("changes_hours"));
    setAccessibleName(QStringLiteral("先前与后来每小时的列车"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HourComparisonChart::set_profiles(const StationProfile& earlier, const StationProfile& later)
{
    QStringList changed;
    for (int hour = 0; hour < kHours; ++hour) {
        totals_[0][hour] = earlier.hour_total(hour);
        totals_[1][hour] = later.hour_total(hour);
        if (totals_[0][hour] != totals_[1][hour])
            changed.append(QStringLiteral("%1 %2→%3")
                               .arg(QString::fromStdString(hour_text(hour)))
                               .arg(totals_[0][hour])
                               .arg(totals_[1][hour]));
    }
    setAccessibleDescription(changed.isEmpty() ? QStringLiteral("各时段列车数不变")
                                               : QStringLiteral("列车数有变的时段：") + changed.join(u'，'));
    update();
}

QSize HourComparisonChart::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("00 ")) * kHours + 60, 170};
}

QSize HourComparisonChart::minimumSizeHint() const
{
    return {kHours * 12 + 60, 170};
}

int HourComparisonChart::axis_top() const
{
    int most = 0;
    for (const auto& side : totals_)
        most = std::max(most, *std::max_element(side.begin(), side.end()));
    return chart_painting::axis_top(most);
}

QRectF HourComparisonChart::column_rect(int hour, int side) const
{
    const QRectF plot = chart_painting::plot_area(*this, axis_top());
    const double slot = chart_painting::hour_slot(plot);
    const double column = slot * kPairShare / 2;
    const double left = plot.left() + slot * hour + slot * (1 - kPairShare) / 2 + column * side;
    return QRectF(left, plot.top(), column, plot.height());
}

void HourComparisonChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int top = axis_top();
    const QRectF plot = chart_painting::plot_area(*this, top);
    chart_painting::paint_value_grid(painter, *this, plot, top);
    for (int side = 0; side < 2; ++side) {
        const QColor colour = chart_painting::series_colour(kSideColours[side], palette());
        for (int hour = 0; hour < kHours; ++hour) {
            const QRectF slot = column_rect(hour, side);
            const double height = plot.height() * totals_[side][hour] / top;
            painter.fillRect(QRectF(slot.left(), slot.bottom() - height, slot.width(), height), colour);
        }
    }
    chart_painting::paint_hours(painter, *this, plot);
    const QString names[] = {QStringLiteral("先前"), QStringLiteral("后来")};
    chart_painting::paint_legend(painter, *this, plot, names, kSideColours);
}

} // namespace ostrel
