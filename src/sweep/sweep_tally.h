// SPDX-License-Identifier: MIT
#pragma once

#include "sweep/sweep_reporter.h"

#include <QElapsedTimer>

namespace ostrel {

// The figures of one run of a sweep: its counts, and its pace measured from when it began.
class SweepTally {
public:
    SweepTally();

    void set_counts(int done, int failed, int total);
    void requesting(const QString& station);
    // A station read or failed in this run.
    void resolved() { ++resolved_; }
    void set_paused(bool paused) { paused_ = paused; }
    SweepFigures figures() const;

private:
    int done_ = 0, failed_ = 0, total_ = 0;
    int requests_ = 0;
    int resolved_ = 0;
    bool paused_ = false;
    QString station_;
    QElapsedTimer elapsed_;
};

} // namespace ostrel
