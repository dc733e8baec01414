// SPDX-License-Identifier: MIT
#pragma once

#include "compare/schedule_comparison.h"

#include <QString>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace ostrel {

class HourComparisonChart;
struct StationProfile;

// What changed at a station, in a window of its own: the counts, a table of the changes tinted by kind, a filter by
// kind and 导出, which writes "{station}_变化.xlsx" into the working folder as the main export writes its files.
class ChangesWindow : public QWidget {
    Q_OBJECT
public:
    ChangesWindow(const QString& station, ScheduleComparison comparison, QWidget* parent = nullptr);

    // Shows the changes of one kind only; nothing shows them all.
    void show_kind(std::optional<ChangeKind> kind);
    void export_changes_workbook();

    const ScheduleComparison& comparison() const { return comparison_; }
    // The two lists' trains per hour, side by side above the table.
    void show_hours(const StationProfile& earlier, const StationProfile& later);

    HourComparisonChart* hours_chart = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    void fill_table();
    void apply_tints();

    QString station_;
    ScheduleComparison comparison_;
    QLabel* counts_label_ = nullptr;
    QComboBox* filter_ = nullptr;
    QTreeWidget* table_ = nullptr;
    QPushButton* export_button_ = nullptr;
};

} // namespace ostrel
