// SPDX-License-Identifier: MIT
#pragma once

#include "profile/station_profile.h"

#include <QWidget>
#include <array>

namespace ostrel {

// Two lists' trains per hour side by side: the earlier list's column left of the later one's in each hour.
class HourComparisonChart : public QWidget {
    Q_OBJECT
public:
    explicit HourComparisonChart(QWidget* parent = nullptr);

    void set_profiles(const StationProfile& earlier, const StationProfile& later);
    const std::array<std::array<int, kHours>, 2>& totals() const { return totals_; }

    // Where the earlier (side 0) or the later (side 1) list's column of an hour is drawn, its full height.
    QRectF column_rect(int hour, int side) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int axis_top() const;

    std::array<std::array<int, kHours>, 2> totals_{};
};

} // namespace ostrel
