// SPDX-License-Identifier: MIT
#include "cli/sweep_progress.h"

#include "sweep/sweep_figures_text.h"

namespace ostrel::cli {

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
    print(stderr, summary + QStringLiteral("，用时%1\n").arg(sweep_clock(elapsed_.elapsed() / 1000)));
}

QString SweepProgress::line() const
{
    return QStringLiteral("[%1/%2] %3  %4")
        .arg(figures_.done)
        .arg(figures_.total)
        .arg(sweep_pace(figures_), one_line(figures_.station));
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
