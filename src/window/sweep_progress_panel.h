// SPDX-License-Identifier: MIT
#pragma once

#include "sweep/sweep_reporter.h"

#include <QElapsedTimer>
#include <QGroupBox>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace ostrel {

class SweepRunner;

// The part of the sweep window that follows the run: the bar with done/total, the failures, requests per minute,
// the time left and the station asked for, as the command line's progress line has them; 暂停/继续 and 停止; the
// stations that failed with their reasons; and what the run ended with. Screen readers hear the progress every
// few seconds, not at every station.
class SweepProgressPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit SweepProgressPanel(SweepRunner& runner, QWidget* parent = nullptr);

    // The run's figures in one line, as the main window's summary also shows them.
    static QString figures_line(const SweepFigures& figures);
    // Shown from the moment a run is asked for until it begins or is refused.
    static QString starting_message(const QString& name);
    // The least time between two announcements of the progress.
    static constexpr qint64 kAnnounceEveryMs = 10000;

    void show_message(const QString& message);

signals:
    void retry_requested();

private:
    void show_figures(const SweepFigures& figures);
    void began();
    void ended(const QString& message);
    void add_failure(const QString& station, const QString& reason);
    void announce(const QString& text);

    SweepRunner& runner_;
    QProgressBar* bar_ = nullptr;
    QLabel* figures_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* stop_ = nullptr;
    QTreeWidget* failed_ = nullptr;
    QPushButton* retry_ = nullptr;
    QElapsedTimer announced_;
    bool paused_ = false;
};

} // namespace ostrel
