// SPDX-License-Identifier: MIT
#pragma once

#include "model/train_summary.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <cstdio>
#include <optional>

namespace ostrel::cli {

// One line redrawn in place on a terminal's stream: a carriage return, never a new line, and what the last line
// had beyond the new one blanked with spaces.
class InPlaceLine {
public:
    explicit InPlaceLine(std::FILE* stream) : stream_(stream) {}
    void show(const QString& text);
    void clear();

private:
    std::FILE* stream_;
    int shown_width_ = 0;
};

// The plain lines scripts read, one a station, tab-separated: its counts and "ok", or its failure.
QString station_done_line(const QString& station, const TrainCounts& counts);
QString station_failed_line(const QString& station, const QString& message);
// Line breaks in a name or a message become spaces, so that each stays on its line.
QString one_line(QString text);

// What the run shows. On a terminal, one line with the count, the station and the elapsed time, redrawn in place
// every second; otherwise one plain line per station for scripts: the name, the counts and "ok", or the name and
// the failure or "未尝试", tab-separated. Failures go to standard error in every mode, quiet included.
class Progress : public QObject {
public:
    Progress(bool terminal, bool quiet, qsizetype total);

    void start_station(qsizetype index, const QString& station);
    void station_done(const QString& station, const TrainCounts& counts);
    void station_failed(const QString& station, const QString& message);
    // A station the run gave up on before its request.
    void station_skipped(const QString& station);
    // A failure that belongs to no station, such as the combined workbook's.
    void failed(const QString& message);
    // A line that is the run's result rather than its progress, on standard output in every mode.
    void result(const QString& line);
    void finish(bool interrupted);

private:
    void redraw();
    void clear_line();

    bool terminal_;
    bool quiet_;
    qsizetype total_;
    qsizetype index_ = 0;
    QString station_;
    QElapsedTimer elapsed_;
    QTimer ticker_;
    InPlaceLine line_{stdout};
    qsizetype succeeded_ = 0;
    qsizetype failed_stations_ = 0;
    qsizetype skipped_ = 0;
};

// Writes UTF-8 text to the stream at once.
void print(std::FILE* stream, const QString& text);
// The exit status of a command that could not do what it was asked.
inline constexpr int kCommandFailed = 1;
// Tells why a command failed on standard error; kCommandFailed, to exit with.
int failed(const QString& reason);

} // namespace ostrel::cli
