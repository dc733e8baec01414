// SPDX-License-Identifier: MIT
#pragma once

#include "archive/archive.h"
#include "cli/interrupt.h"
#include "cli/options.h"
#include "cli/request_pacer.h"
#include "cli/sweep_progress.h"
#include "lookup/page_fetcher.h"

#include <QObject>
#include <QSet>
#include <QTimer>
#include <deque>
#include <memory>

namespace ostrel::cli {

// One run of a sweep: its stations not read yet, in the order added, one request at a time and politely paced.
// Each station's read is stored and the station marked done in one transaction, so a run stopped at any moment
// (killed, out of disk, the site gone) leaves the sweep to resume from exactly the stations stored.
class SweepRun : public QObject {
    Q_OBJECT
public:
    SweepRun(const Options& options, QString source_url, Archive& archive, const SweepInfo& sweep,
             SweepProgress& progress);

    // The stations to read: pending and failed ones, and with --discover those met in the reads already done.
    bool prepare(QString& error);
    void start();
    void watch_interrupts(const InterruptWatch& watch);
    void interrupt();

signals:
    void finished(int exit_status);

private:
    void next();
    void fetch();
    void receive(const FetchResult& result);
    // Whether the site asked to wait and the station gets another try.
    bool retry_later(const FetchResult& result);
    void take_page(const std::vector<TrainRecord>& records, const QByteArray& page_utf8);
    void take_failure(const FetchResult& result, const QString& message);
    void discover(const std::vector<TrainRecord>& records);
    void write_files(const std::vector<TrainRecord>& records);
    void write_combined();
    void advance();
    // Ends the run before its last station: the sweep stays resumable.
    void stop(const QString& why);
    void end(int exit_status);
    void show_counts();

    Options options_;
    QString source_url_;
    Archive& archive_;
    SweepInfo sweep_;
    SweepProgress& progress_;
    RequestPacer pacer_;
    std::unique_ptr<PageFetcher> fetcher_; // made at the first request
    QTimer wait_timer_;
    const InterruptWatch* watch_ = nullptr;
    std::deque<QString> queue_;
    QSet<QString> known_; // every station the sweep holds
    int done_ = 0;
    int read_now_ = 0; // stored by this run
    int failed_ = 0;
    int asked_to_wait_ = 0; // for the station at the head of the queue
    int unreachable_in_row_ = 0;
    int troubled_in_row_ = 0; // stations the site failed, unreachable or answering 5xx or 429 after their tries
    QString last_trouble_;
    bool any_failed_ = false;
    bool ended_ = false;
};

} // namespace ostrel::cli
