// SPDX-License-Identifier: MIT
#pragma once

#include "cli/progress.h"
#include "model/train_summary.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

namespace ostrel::cli {

// What a sweep shows. On a terminal, one line on standard error redrawn in place: stations read of all, failed,
// requests per minute and the time left, so standard output stays free for a pipe. Otherwise one plain line per
// station on standard output, as a run of stations writes them. Failures go to standard error in every mode.
class SweepProgress : public QObject {
public:
    // `terminal`: whether standard error is one.
    SweepProgress(bool terminal, bool quiet);

    // Where the sweep stands: stations read (in earlier runs too), failed in this run, and all it holds.
    void set_counts(int done, int failed, int total);
    void requesting(const QString& station);
    void station_done(const QString& station, const TrainCounts& counts);
    void station_failed(const QString& station, const QString& message);
    // Why the sweep pauses, as the site asked or after failures; not shown when quiet.
    void note(const QString& message);
    // A failure that belongs to no station.
    void failed(const QString& message);
    void finish(const QString& summary);

private:
    QString line() const;
    void redraw();
    void clear_line();

    bool terminal_;
    bool quiet_;
    int done_ = 0, failed_ = 0, total_ = 0;
    int requests_ = 0;
    int resolved_ = 0; // stations read or failed in this run, for the time left
    QString station_;
    QElapsedTimer elapsed_;
    QTimer ticker_;
    InPlaceLine line_{stderr};
};

} // namespace ostrel::cli
