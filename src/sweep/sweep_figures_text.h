// SPDX-License-Identifier: MIT
#pragma once

#include "sweep/sweep_reporter.h"

#include <QString>

namespace ostrel {

// How the window and the command line word a sweep's figures, so that both say the same.

// "MM:SS", or "H:MM:SS" from an hour on.
QString sweep_clock(qint64 seconds);

// "失败N  每分钟R次  剩余约T": the failures, the rate and the time left, dashes where nothing can be said yet.
QString sweep_pace(const SweepFigures& figures);

} // namespace ostrel
