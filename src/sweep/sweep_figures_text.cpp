// SPDX-License-Identifier: MIT
#include "sweep/sweep_figures_text.h"

namespace ostrel {

QString sweep_clock(qint64 seconds)
{
    const QString minutes_seconds = QStringLiteral("%1:%2")
                                        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return seconds >= 3600 ? QStringLiteral("%1:%2").arg(seconds / 3600).arg(minutes_seconds) : minutes_seconds;
}

QString sweep_pace(const SweepFigures& figures)
{
    // Nothing to say of the time left before the run's first station, nor of the rate in its first seconds.
    const QString time_left = figures.seconds_left ? sweep_clock(*figures.seconds_left) : QStringLiteral("--:--");
    const QString rate =
        figures.requests_per_minute ? QString::number(*figures.requests_per_minute) : QStringLiteral("--");
    return QStringLiteral("失败%1  每分钟%2次  剩余约%3").arg(figures.failed).arg(rate, time_left);
}

} // namespace ostrel
