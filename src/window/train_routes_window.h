// SPDX-License-Identifier: MIT
#pragma once

#include "network/network_comparison.h"
#include "routes/route.h"

#include <QWidget>
#include <optional>

class QLabel;
class QTableWidget;

namespace ostrel {

// One train's routes in two sweeps side by side, the earlier on the left: each station it calls at with its times
// and day, the stations it changed at tinted and named with what changed there.
class TrainRoutesWindow : public QWidget {
    Q_OBJECT
public:
    TrainRoutesWindow(std::optional<Route> earlier, std::optional<Route> later, const TrainDifference& difference,
                      QWidget* parent = nullptr);

    QTableWidget* earlier_table() const { return tables_[0]; }
    QTableWidget* later_table() const { return tables_[1]; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void fill(int side, const std::optional<Route>& route);
    void apply_tints();

    std::vector<StationMark> marks_;
    QLabel* titles_[2] = {};
    QTableWidget* tables_[2] = {};
};

} // namespace ostrel
