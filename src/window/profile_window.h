// SPDX-License-Identifier: MIT
#pragma once

#include "model/train_record.h"
#include "profile/station_profile.h"

#include <QString>
#include <QWidget>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace ostrel {

class ProfileChart;

// A station at a glance, in a window of its own: trains per hour as a chart (by class, or by 始发/终到/过路), the
// figures beside it, and 导出, which writes "{station}_概况.xlsx" into the working folder. A click on a column asks
// the main window to show only that hour's trains.
class ProfileWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProfileWindow(QWidget* parent = nullptr);

    // The list to sum up, every row of it, and the station it was read for.
    void show_list(const QString& station, const std::vector<TrainRecord>& records);
    void export_profile_workbook();

    const StationProfile& profile() const { return profile_; }

    ProfileChart* chart = nullptr;
    QCheckBox* by_kind = nullptr;
    QPushButton* export_button = nullptr;

signals:
    void hour_clicked(int hour);

private:
    void show_figures();

    QString station_;
    StationProfile profile_;
    QLabel* total_label_ = nullptr;
    QGridLayout* figures_ = nullptr;
};

} // namespace ostrel
