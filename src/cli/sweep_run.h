// SPDX-License-Identifier: MIT
#pragma once

#include "archive/archive.h"
#include "cli/interrupt.h"
#include "cli/options.h"
#include "cli/sweep_progress.h"
#include "sweep/sweep.h"

#include <QObject>

namespace ostrel::cli {

// ostrel-cli's front end on a sweep: the sweep itself runs in the core; this adds what the command line asks for
// beside it (each station's files with -o, the combined workbook, Ctrl+C) and says how it ended.
class SweepRun : public QObject {
    Q_OBJECT
public:
    SweepRun(const Options& options, QString source_url, Archive& archive, const SweepInfo& sweep,
             SweepProgress& progress);

    // The stations to read: pending and failed ones, and with --discover those met in the reads already done.
    bool prepare(QString& error) { return sweep_.prepare(error); }
    void start() { sweep_.start(); }
    void watch_interrupts(const InterruptWatch& watch);

signals:
    void finished(int exit_status);

private:
    void write_files(const QString& station, const std::vector<TrainRecord>& records);
    void write_combined();
    void end(const SweepEnd& end);
    // Ends the run before its last station: the sweep stays resumable.
    void stop(const SweepEnd& end, const QString& why);

    Options options_;
    Archive& archive_;
    SweepProgress& progress_;
    Sweep sweep_;
    bool files_failed_ = false;
};

} // namespace ostrel::cli
