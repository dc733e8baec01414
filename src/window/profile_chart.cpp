// SPDX-License-Identifier: MIT
#include "window/profile_chart.h"

#include "model/qt_text.h"
#include "profile/profile_colours.h"
#include "profile/profile_figures.h"
#include "window/chart_painting.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace ostrel {

namespace {

// Of each hour's slot, the share the column takes.
constexpr double kColumnShare = 0.72;

} // namespace

// Mouse tracking, strong focus and the accessible name set here are what the event handlers and
// screen readers depend on. The profile starts out as the member's default, and set_profile
// supplies the real counts later.
ProfileChart::ProfileChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("profile_chart"));
    setAccessibleName(QStringLiteral("每小时列车图"));
    // Without tracking, Qt sends move events only while a button is held, and the hover highlight
    // and tooltip would not follow a free mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Keeps its own copy, so the caller's profile may go away afterwards. A picked hour stays picked
// and then refers to the new counts.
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

// A colour's index is the series number that series_name casts to CallKind or TrainClass, so each
// colour table has to follow the order of its enum.
std::span<const std::uint32_t> ProfileChart::series_colours() const
{
    return by_kind_ ? std::span<const std::uint32_t>(kKindColours) : std::span<const std::uint32_t>(kClassColours);
}

QString ProfileChart::series_name(std::size_t series) const
{
    return qt_text(by_kind_ ? call_kind_name(static_cast<CallKind>(series))
                            : train_class_name(static_cast<TrainClass>(series)));
}

std::size_t ProfileChart::series_count() const
{
    return by_kind_ ? kCallKindCount : kTrainClassCount;
}

// Neither index is checked here: hour must lie in 0 to kHours - 1 and series below series_count()
// for the current mode.
int ProfileChart::counts_at(int hour, std::size_t series) const
{
    const auto at = static_cast<std::size_t>(hour);
    return by_kind_ ? profile_.by_kind[at][series] : profile_.by_class[at][series];
}

int ProfileChart::axis_top() const
{
    return chart_painting::axis_top(profile_.most_in_an_hour());
}

QRectF ProfileChart::plot_area() const
{
    return chart_painting::plot_area(*this, axis_top());
}

// The column is centred in its hour's slot. With slots 50 wide and the plot starting at 40, hour 2
// has a slot from 140 to 190, and its column is 36 wide starting at 147.
QRectF ProfileChart::column_rect(int hour) const
{
    const QRectF plot = plot_area();
    const double slot = chart_painting::hour_slot(plot);
    const double column = slot * kColumnShare;
    return QRectF(plot.left() + slot * hour + (slot - column) / 2, plot.top(), column, plot.height());
}

std::optional<int> ProfileChart::hour_at(QPointF point) const
{
    const QRectF plot = plot_area();
    // The right edge is excluded because a slot starting there would be hour kHours, one past the
    // last.
    if (point.y() < plot.top() || point.y() > plot.bottom() || point.x() < plot.left() || point.x() >= plot.right())
        return std::nullopt;
    return chart_painting::hour_at(plot, point.x());
}

// Later painting covers earlier painting, so the grid goes first and the columns lie over its
// lines.
void ProfileChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF plot = plot_area();
    chart_painting::paint_value_grid(painter, *this, plot, axis_top());
    paint_columns(painter, plot);
    chart_painting::paint_hours(painter, *this, plot);
    QStringList names;
    for (std::size_t series = 0; series < series_count(); ++series)
        names.append(series_name(series));
    chart_painting::paint_legend(painter, *this, plot, names, series_colours());
}

void ProfileChart::paint_columns(QPainter& painter, const QRectF& plot) const
{
    const double top = axis_top();
    const std::span<const std::uint32_t> colours = series_colours();
    // A line of the window's colour between two parts of a column keeps them apart where colours come close.
    const QPen separator(palette().color(QPalette::Window), 1);
    for (int hour = 0; hour < kHours; ++hour) {
        const QRectF slot = column_rect(hour);
        // An empty hovered_ equals no hour, so nothing is highlighted then. The translucent band
        // is filled before the parts, which keeps it behind them.
        if (hovered_ == hour) {
            QColor highlight = palette().color(QPalette::Highlight);
            highlight.setAlpha(50);
            painter.fillRect(slot.adjusted(-2, 0, 2, 0), highlight);
        }
        // Parts stack upwards from the axis: base is the top of what is drawn so far, and y
        // shrinks as the column grows.
        double base = plot.bottom();
        for (std::size_t series = 0; series < series_count(); ++series) {
            const int count = counts_at(hour, series);
            // Skipping empty series avoids a stray separator line where there is no part.
            if (count == 0)
                continue;
            // In a plot 200 high with an axis top of 20, 5 trains make a part 50 high.
            const double height = plot.height() * count / top;
            const QRectF part(slot.left(), base - height, slot.width(), height);
            painter.fillRect(part, chart_painting::series_colour(colours[series], palette()));
            painter.setPen(separator);
            painter.drawLine(part.topLeft(), part.topRight());
            base -= height;
        }
    }
}

void ProfileChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The release point decides the hour, wherever the button was pressed; a release outside the
    // plot emits nothing.
    if (const std::optional<int> hour = hour_at(event->position()))
        emit hour_clicked(*hour);
}

void ProfileChart::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<int> hour = hour_at(event->position());
    // Repaints only when the hour changes, not on every move within a slot. Moving outside the
    // plot also drops an hour picked with the keys.
    if (hour != hovered_) {
        hovered_ = hour;
        update();
    }
    if (!hour)
        return QToolTip::hideText();
    QString tip = qt_text(hour_text(*hour)) + QStringLiteral("：共%1趟").arg(profile_.hour_total(*hour));
    for (std::size_t series = 0; series < series_count(); ++series) {
        tip += QStringLiteral("\n%1：%2").arg(series_name(series)).arg(counts_at(*hour, series));
    }
    QToolTip::showText(event->globalPosition().toPoint(), tip + QStringLiteral("\n点击只显示这一时段的列车"), this);
}

void ProfileChart::keyPressEvent(QKeyEvent* event)
{
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step != 0) {
        // Adding kHours before the remainder keeps it from going negative, so left from hour 0
        // wraps to the last hour. With nothing picked, right starts at the first hour and left at
        // the last.
        hovered_ = hovered_ ? (*hovered_ + step + kHours) % kHours : (step > 0 ? 0 : kHours - 1);
        update();
        return;
    }
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // With no hour picked, Enter and Space go on to the base class like any other key.
    if (press && hovered_)
        return emit hour_clicked(*hovered_);
    QWidget::keyPressEvent(event);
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
        // Hours without trains are left out, which keeps the spoken text short.
        if (const int total = profile_.hour_total(hour))
            hours.append(QStringLiteral("%1 %2趟").arg(qt_text(hour_text(hour))).arg(total));
    }
    setAccessibleDescription(hours.isEmpty() ? QStringLiteral("没有列车") : hours.join(QStringLiteral("，")));
}

} // namespace ostrel
