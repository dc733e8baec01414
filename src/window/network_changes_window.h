// SPDX-License-Identifier: MIT
#pragma once

#include "archive/archive.h"
#include "network/network_report.h"

#include <QWidget>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QThread;

namespace ostrel {

class NetworkChangesModel;
class RowFilterModel;
class TrainRoutesWindow;

// What changed across the network between two finished sweeps, a train a line: the two sweeps picked from the
// archive's (the latest two at first), the counts and the stations left out, the changes tinted and filtered by
// kind, 导出 writing the workbook into the working folder, and a line double-clicked opening the train's routes.
// The comparison runs on a thread of its own, with its own connection to the archive; the window shows its progress.
class NetworkChangesWindow : public QWidget {
    Q_OBJECT
public:
    explicit NetworkChangesWindow(QString archive_path, QWidget* parent = nullptr);
    // Waits for a comparison under way.
    ~NetworkChangesWindow() override;

    // Empty names: the latest two finished sweeps.
    void compare(const QString& earlier, const QString& later);
    bool busy() const { return worker_ != nullptr; }
    const NetworkReport* report() const { return report_.get(); }

    // Shows the trains changed in that way (among others); nothing shows them all.
    void show_change(std::optional<NetworkChange> change);
    void export_workbook();
    // The routes of the train on the view's row.
    TrainRoutesWindow* open_routes(int view_row);

signals:
    // A comparison ended, with a report or with the reason on the window.
    void finished();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Outcome;

    QWidget* make_picker();
    void take(const std::shared_ptr<Outcome>& outcome);
    void show_sweeps(const std::vector<SweepInfo>& sweeps);
    void show_report();

    QString archive_path_;
    QComboBox* earlier_box_ = nullptr;
    QComboBox* later_box_ = nullptr;
    QPushButton* compare_button_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* counts_ = nullptr;
    QLabel* left_out_ = nullptr;
    QComboBox* filter_ = nullptr;
    QTableView* table_ = nullptr;
    QPushButton* export_button_ = nullptr;
    NetworkChangesModel* model_ = nullptr;
    RowFilterModel* rows_ = nullptr;
    std::unique_ptr<NetworkReport> report_;
    QThread* worker_ = nullptr;
};

} // namespace ostrel
