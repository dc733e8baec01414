// SPDX-License-Identifier: MIT
#pragma once

#include "cli/progress.h"
#include "sweep/sweep_reporter.h"

#include <QElapsedTimer>
#include <QString>

namespace ostrel::cli {

// What a sweep shows. On a terminal, one line on standard error redrawn in place: stations read of all, failed,
// requests per minute and the time left, so standard output stays free for a pipe. Otherwise one plain line per
// station on standard output, as a run of stations writes them. Failures go to standard error in every mode.
class SweepProgress : public SweepReporter {
public:
    // `terminal`: whether standard error is one.
    SweepProgress(bool terminal, bool quiet);

    void progressed(const SweepFigures& figures) override;
    void station_read(const QString& station, const TrainCounts& counts) override;
    void station_failed(const QString& station, const QString& message) override;
    // Not shown when quiet.
    void note(const QString& message) override;
    void problem(const QString& message) override { failed(message); }
    // A failure that belongs to no station.
    void failed(const QString& message);
    void finish(const QString& summary);

private:
    QString line() const;
    void redraw();
    void clear_line();

    bool terminal_;
    bool quiet_;
    bool finished_ = false;
    SweepFigures figures_;
    QElapsedTimer elapsed_;
    InPlaceLine line_{stderr};
};

} // namespace ostrel::cli
