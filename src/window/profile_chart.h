// SPDX-License-Identifier: MIT
#pragma once

#include "profile/station_profile.h"

#include <QRectF>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <span>

class QPainter;

namespace ostrel {

// Trains per hour as stacked columns, by class or by kind, with a legend and the hours under them. Painted with
// QPainter: a chart this small needs nothing from a charting library. A click on a column asks for its hour.
class ProfileChart : public QWidget {
    Q_OBJECT
public:
    explicit ProfileChart(QWidget* parent = nullptr);

    void set_profile(const StationProfile& profile);
    // Kinds (始发/终到/过路) in place of classes.
    void set_by_kind(bool by_kind);
    bool by_kind() const { return by_kind_; }

    // The hour whose column (or the space above it) holds point, if any.
    std::optional<int> hour_at(QPointF point) const;
    // The hour under the mouse, or picked with the arrow keys.
    std::optional<int> picked_hour() const { return hovered_; }
    // Where the column of hour is drawn, its full height above the axis: for tests and the accessible description.
    QRectF column_rect(int hour) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void hour_clicked(int hour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Left and right pick an hour, Enter or Space clicks it: the columns without a mouse.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF plot_area() const;
    int axis_top() const;
    int counts_at(int hour, std::size_t series) const;
    std::size_t series_count() const;
    std::span<const std::uint32_t> series_colours() const;
    QString series_name(std::size_t series) const;
    void paint_columns(QPainter& painter, const QRectF& plot) const;
    void update_description();

    StationProfile profile_;
    bool by_kind_ = false;
    std::optional<int> hovered_;
};

} // namespace ostrel
