// SPDX-License-Identifier: MIT
#include "sweep/sweep_tally.h"

#include <algorithm>

namespace ostrel {

namespace {

// A rate from the first few requests alone would say thousands a minute.
constexpr qint64 kShortestRatedMs = 10000;

} // namespace

SweepTally::SweepTally()
{
    elapsed_.start();
}

void SweepTally::set_counts(int done, int failed, int total)
{
    done_ = done;
    failed_ = failed;
    total_ = total;
}

void SweepTally::requesting(const QString& station)
{
    ++requests_;
    station_ = station;
}

SweepFigures SweepTally::figures() const
{
    SweepFigures figures{done_, failed_, total_, std::nullopt, std::nullopt, station_, paused_};
    const qint64 ms = std::max<qint64>(1, elapsed_.elapsed());
    if (ms >= kShortestRatedMs)
        figures.requests_per_minute = static_cast<int>(requests_ * 60000 / ms);
    // Failed stations count as dealt with: of 150 stations with 40 done and 10 failed, 100 are
    // left.
    const int left = std::max(0, total_ - done_ - failed_);
    // The pace counts stations resolved in this run, as done_ includes earlier runs: 20 resolved
    // in 60000 ms with 100 left gives 300 seconds. The test also prevents a division by zero.
    if (resolved_ > 0)
        figures.seconds_left = ms * left / resolved_ / 1000;
    return figures;
}

} // namespace ostrel
