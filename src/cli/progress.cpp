// SPDX-License-Identifier: MIT
#include "cli/progress.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

namespace ostrel::cli {

namespace {

// Terminal columns, near enough to erase a line: East Asian characters take two.
int columns(const QString& text)
{
    int width = 0;
    for (const char32_t c : text.toUcs4())
        width += c >= 0x1100 ? 2 : 1;
    return width;
}

QString clock(qint64 milliseconds)
{
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString one_line(QString text)
{
    return text.replace(u'\n', u' ').replace(u'\r', u' ');
}

QString station_done_line(const QString& station, const TrainCounts& counts)
{
    return QStringLiteral("%1\t共%2\t始发%3\t终到%4\t过路%5\tok\n")
        .arg(one_line(station))
        .arg(counts.total)
        .arg(counts.starting)
        .arg(counts.ending)
        .arg(counts.passing);
}

QString station_failed_line(const QString& station, const QString& message)
{
    return QStringLiteral("%1\t失败：%2\n").arg(one_line(station), one_line(message));
}

void InPlaceLine::show(const QString& text)
{
    const int width = columns(text);
    print(stream_, u'\r' + text + QString(std::max(0, shown_width_ - width), u' '));
    shown_width_ = width;
}

void InPlaceLine::clear()
{
    if (shown_width_ == 0)
        return;
    print(stream_, u'\r' + QString(shown_width_, u' ') + u'\r');
    shown_width_ = 0;
}

void print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

int failed(const QString& reason)
{
    print(stderr, QStringLiteral("ostrel-cli: %1\n").arg(reason));
    return kCommandFailed;
}

Progress::Progress(bool terminal, bool quiet, qsizetype total)
    : terminal_(terminal && !quiet), quiet_(quiet), total_(total)
{
    elapsed_.start();
    // With no event loop the line is redrawn at each station only.
    if (terminal_ && QCoreApplication::instance()) {
        ticker_.setInterval(1000);
        connect(&ticker_, &QTimer::timeout, this, &Progress::redraw);
        ticker_.start();
    }
}

void Progress::start_station(qsizetype index, const QString& station)
{
    index_ = index;
    station_ = station;
    if (terminal_)
        redraw();
}

void Progress::station_done(const QString& station, const TrainCounts& counts)
{
    ++succeeded_;
    if (quiet_ || terminal_)
        return;
    print(stdout, station_done_line(station, counts));
}

void Progress::station_failed(const QString& station, const QString& message)
{
    ++failed_stations_;
    if (!quiet_ && !terminal_)
        print(stdout, station_failed_line(station, message));
    failed(QStringLiteral("%1：%2").arg(station, one_line(message)));
}

void Progress::station_skipped(const QString& station)
{
    ++skipped_;
    if (!quiet_ && !terminal_)
        print(stdout, QStringLiteral("%1\t未尝试\n").arg(one_line(station)));
}

void Progress::failed(const QString& message)
{
    clear_line();
    print(stderr, QStringLiteral("ostrel-cli: %1\n").arg(message));
    if (terminal_)
        redraw();
}

void Progress::result(const QString& line)
{
    clear_line();
    print(stdout, line);
    if (terminal_)
        redraw();
}

void Progress::finish(bool interrupted)
{
    ticker_.stop();
    if (!terminal_)
        return;
    clear_line();
    QString line = interrupted ? QStringLiteral("已中断：") : QString();
    line += QStringLiteral("%1站，成功%2，失败%3").arg(total_).arg(succeeded_).arg(failed_stations_);
    if (skipped_ > 0)
        line += QStringLiteral("，未尝试%1").arg(skipped_);
    line += QStringLiteral("，用时%1\n").arg(clock(elapsed_.elapsed()));
    print(stdout, line);
}

void Progress::redraw()
{
    const QString line =
        QStringLiteral("[%1/%2] %3  %4").arg(index_ + 1).arg(total_).arg(one_line(station_), clock(elapsed_.elapsed()));
    line_.show(line);
}

void Progress::clear_line()
{
    if (terminal_)
        line_.clear();
}

} // namespace ostrel::cli
