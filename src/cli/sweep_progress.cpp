// SPDX-License-Identifier: MIT
#include "cli/sweep_progress.h"

namespace ostrel::cli {

namespace {

QString clock(qint64 seconds)
{
    const QString minutes_seconds = QStringLiteral("%1:%2")
                                        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return seconds >= 3600 ? QStringLiteral("%1:%2").arg(seconds / 3600).arg(minutes_seconds) : minutes_seconds;
}

} // namespace

SweepProgress::SweepProgress(bool terminal, bool quiet) : terminal_(terminal && !quiet), quiet_(quiet)
{
    elapsed_.start();
}

void SweepProgress::progressed(const SweepFigures& figures)
{
    figures_ = figures;
    if (terminal_ && !finished_)
        redraw();
}

void SweepProgress::station_read(const QString& station, const TrainCounts& counts)
{
    if (quiet_ || terminal_)
        return;
    print(stdout, station_done_line(station, counts));
}

void SweepProgress::station_failed(const QString& station, const QString& message)
{
    if (!quiet_ && !terminal_)
        print(stdout, station_failed_line(station, message));
    failed(QStringLiteral("%1：%2").arg(station, one_line(message)));
}

void SweepProgress::note(const QString& message)
{
    if (!quiet_)
        failed(message);
}

void SweepProgress::failed(const QString& message)
{
    clear_line();
    print(stderr, QStringLiteral("ostrel-cli: %1\n").arg(message));
    if (terminal_ && !finished_)
        redraw();
}

void SweepProgress::finish(const QString& summary)
{
    finished_ = true;
    if (!terminal_)
        return;
    clear_line();
    print(stderr, summary + QStringLiteral("，用时%1\n").arg(clock(elapsed_.elapsed() / 1000)));
}

QString SweepProgress::line() const
{
    // Nothing to say of the time left before this run's first station, nor of the rate in its first seconds.
    const QString time_left = figures_.seconds_left ? clock(*figures_.seconds_left) : QStringLiteral("--:--");
    const QString rate =
        figures_.requests_per_minute ? QString::number(*figures_.requests_per_minute) : QStringLiteral("--");
    return QStringLiteral("[%1/%2] 失败%3  每分钟%4次  剩余约%5  %6")
        .arg(figures_.done)
        .arg(figures_.total)
        .arg(figures_.failed)
        .arg(rate, time_left, one_line(figures_.station));
}

void SweepProgress::redraw()
{
    line_.show(line());
}

void SweepProgress::clear_line()
{
    if (terminal_)
        line_.clear();
}

} // namespace ostrel::cli
