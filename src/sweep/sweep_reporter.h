// SPDX-License-Identifier: MIT
#pragma once

#include "model/train_summary.h"

#include <QString>
#include <optional>

namespace ostrel {

// Where a running sweep stands, as every front end shows it.
struct SweepFigures {
    int done = 0;                           // stations read, in earlier runs too
    int failed = 0;                         // stations failed in this run
    int total = 0;                          // every station the sweep holds
    std::optional<int> requests_per_minute; // once the run has gone on long enough to say
    std::optional<qint64> seconds_left;     // from this run's own pace, once it has resolved a station
    QString station;                        // the one requested last
    bool paused = false;
};

// What a sweep tells its front end while it runs: the terminal's progress line, or the window's bar and list of
// failed stations. Called on the sweep's thread.
class SweepReporter {
public:
    virtual ~SweepReporter() = default;

    // After every change, and every second while the sweep runs, so that the time left moves on.
    virtual void progressed(const SweepFigures& figures) = 0;
    virtual void station_read(const QString& station, const TrainCounts& counts) = 0;
    virtual void station_failed(const QString& station, const QString& reason) = 0;
    // Why the sweep waits: the site asked it to.
    virtual void note(const QString& message) = 0;
    // A failure that belongs to no station and stops nothing.
    virtual void problem(const QString& message) = 0;
};

// How a run of a sweep ended. Whichever way, the sweep resumes from exactly the stations stored.
struct SweepEnd {
    enum class How {
        Finished,    // no station left to try
        Stopped,     // by stop()
        Unreachable, // three stations in a row could not reach the site
        SiteErrors,  // three stations in a row the site answered only with errors, or some of them could not reach
                     // it (`reached_not`); `detail`: its last answer, or why it could not be reached
        NotStored,   // `station`'s read could not be stored (`detail`: why)
        NotMarked,   // `station`'s failure could not be noted (`detail`: why)
    };
    How how = How::Finished;
    QString station;
    QString detail;
    int done = 0, failed = 0, total = 0;
    int left = 0; // not tried in this run
    // A station failed in this run, or the archive could not note the sweep's end.
    bool troubled = false;
    bool reached_not = false; // SiteErrors: some of the stations could not reach the site
};

} // namespace ostrel
