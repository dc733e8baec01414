// SPDX-License-Identifier: MIT
#include "cli/sweep_progress.h"

#include "cli/progress.h"

#include <QCoreApplication>
#include <algorithm>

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
    if (terminal_ && QCoreApplication::instance()) {
        ticker_.setInterval(1000);
        connect(&ticker_, &QTimer::timeout, this, &SweepProgress::redraw);
        ticker_.start();
    }
}

void SweepProgress::set_counts(int done, int failed, int total)
{
    done_ = done;
    failed_ = failed;
    total_ = total;
    if (terminal_)
        redraw();
}

void SweepProgress::requesting(const QString& station)
{
    ++requests_;
    station_ = station;
    if (terminal_)
        redraw();
}

void SweepProgress::station_done(const QString& station, const TrainCounts& counts)
{
    ++resolved_;
    if (quiet_ || terminal_)
        return;
    print(stdout, station_done_line(station, counts));
}

void SweepProgress::station_failed(const QString& station, const QString& message)
{
    ++resolved_;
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
    if (terminal_)
        redraw();
}

void SweepProgress::finish(const QString& summary)
{
    ticker_.stop();
    if (!terminal_)
        return;
    clear_line();
    print(stderr, summary + QStringLiteral("，用时%1\n").arg(clock(elapsed_.elapsed() / 1000)));
}

QString SweepProgress::line() const
{
    const qint64 ms = std::max<qint64>(1, elapsed_.elapsed());
    const int left = std::max(0, total_ - done_ - failed_);
    // From this run's own pace; nothing to say before its first station.
    const QString time_left = resolved_ > 0 ? clock(ms * left / resolved_ / 1000) : QStringLiteral("--:--");
    // A rate from the first few requests alone would say thousands a minute.
    const QString rate = ms >= 10000 ? QString::number(requests_ * 60000 / ms) : QStringLiteral("--");
    return QStringLiteral("[%1/%2] 失败%3  每分钟%4次  剩余约%5  %6")
        .arg(done_)
        .arg(total_)
        .arg(failed_)
        .arg(rate, time_left, one_line(station_));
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
