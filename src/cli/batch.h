// SPDX-License-Identifier: MIT
#pragma once

#include "cli/combined_workbook.h"
#include "cli/interrupt.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/run_archive.h"
#include "cli/station_changes.h"
#include "export/exporter.h"
#include "export/workbook_writer.h"
#include "lookup/page_fetcher.h"
#include "lookup/station_query.h"
#include "model/train_summary.h"

#include <QObject>
#include <QTimer>
#include <future>
#include <memory>
#include <vector>

namespace ostrel::cli {

// The stations of one run, in order, one request at a time: each station's answer goes through the window's steps
// to the window's two files; a failure is reported and the run goes on. The combined workbook comes last.
class Batch : public QObject {
    Q_OBJECT
public:
    Batch(Options options, QString source_url, Progress& progress);

    void start();
    // Ctrl+C reaches the batch from here; the batch also asks it before each station, since the event loop may
    // deliver the next station's turn before the signal.
    void watch_interrupts(const InterruptWatch& watch);
    // Ctrl+C: nothing is being written when the event loop delivers it, so the run stops here.
    void interrupt();

signals:
    void finished(int exit_status);

private:
    // A station that made its files, kept for the combined workbook.
    using Done = CombinedStation;

    void next();
    void fetch();
    void receive(const FetchResult& result);
    // The read's files, and its records stored; `address` is where the page came from.
    void take(StationQuery query, const QString& address);
    void skip_the_rest();
    // --changes: the station's line, and its changes workbook. Gives the combined sheet's row.
    std::vector<std::string> take_changes(const QString& station);
    // Starts compressing a page for the archive before it is read.
    void start_compressing(const QByteArray& page_utf8);
    // Starts storing the records read from the page last given to start_compressing; report_stored waits for it
    // and tells what it said.
    void store(std::vector<TrainRecord> records, const QString& address);
    void report_stored();
    void write_combined();
    void end(int exit_status);

    Options options_;
    QString source_url_;
    Progress& progress_;
    std::unique_ptr<PageFetcher> fetcher_; // made on first use: a --page run needs no network
    QTimer delay_timer_;
    const InterruptWatch* watch_ = nullptr;
    qsizetype index_ = -1;
    int unreachable_in_row_ = 0;
    bool any_failed_ = false;
    bool ended_ = false;
    std::vector<Done> done_;
    RunArchive archive_;
    StationChanges changes_;       // the station being read, found before its read is stored
    std::future<QByteArray> compressing_; // the station's page, compressed for the archive while it is read
    std::future<QString> storing_;        // the station's read on its way into the archive
};

// The whole program: tests run it against their own server and certificate. Makes its own QCoreApplication when it
// needs one and none exists.
int run(int argc, char** argv, const QString& version, const QString& source_url);

} // namespace ostrel::cli
