// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace ostrel {

class ArchiveKeeper;
class CompareLauncher;
class RouteLauncher;
class SummaryLine;
class SweepRunner;
class SweepWindow;

// What the main window knows of sweeps: the one sweep run from this program, which outlives its window; the
// window, made at first use; its progress in a few words for the summary line; and the question asked before the
// program closes while it runs.
class SweepDesk : public QObject {
    Q_OBJECT
public:
    // home_station: the main window's station, where discovery starts.
    SweepDesk(QWidget* parent, ArchiveKeeper& archive, QString source_url, std::function<QString()> home_station);
    ~SweepDesk() override;

    // 扫描… in the 比较… menu and in route windows, and the progress in the summary line.
    void attach(CompareLauncher& compare, RouteLauncher& routes, SummaryLine& summary);
    // 扫描…
    SweepWindow* open();
    bool running() const;
    // "扫描“2027年1月”：120/3000站"; empty while no sweep runs.
    QString summary() const;
    // Asks, as closing the program does, whether to stop the sweep and close; true to close. A sweep stopped so is
    // resumed later.
    bool may_close(QWidget* parent);

    SweepRunner& runner() { return *runner_; }
    SweepWindow* window() const { return window_; }

signals:
    void summary_changed();

private:
    QWidget* parent_;
    ArchiveKeeper& archive_;
    QString source_url_;
    std::function<QString()> home_station_;
    SweepRunner* runner_;
    SweepWindow* window_ = nullptr;
    QString last_end_; // how the last run ended, until the next begins
};

} // namespace ostrel
