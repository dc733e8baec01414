// SPDX-License-Identifier: MIT
#pragma once

#include "archive/archive.h"
#include "lookup/page_fetcher.h"
#include "sweep/request_pacer.h"
#include "sweep/sweep_reporter.h"
#include "sweep/sweep_tally.h"

#include <QObject>
#include <QSet>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

namespace ostrel {

struct SweepSettings {
    QString source_url;                    // the site's scheme and host
    std::chrono::milliseconds delay{1000}; // at least this long between the starts of two requests
    bool discover = false;                 // add every start and end station met, breadth first
    int max_stations = 5000;               // the most stations discovery brings the sweep to
};

// One run of a sweep: its stations not read yet, in the order added, one request at a time and politely paced.
// Each station's read is stored and the station marked done in one transaction, so a run stopped at any moment
// (killed, out of disk, the site gone) leaves the sweep to resume from exactly the stations stored. It runs on the
// thread of its event loop and touches no terminal and no widget: a front end watches it through its reporter and
// ended().
class Sweep : public QObject {
    Q_OBJECT
public:
    using FetcherFactory = std::function<std::unique_ptr<PageFetcher>(QString& error)>;

    Sweep(SweepSettings settings, Archive& archive, const SweepInfo& sweep, SweepReporter& reporter,
          FetcherFactory make_fetcher);

    const SweepInfo& info() const { return sweep_; }
    // The stations to read: pending and failed ones, and with discovery those met in the reads already done.
    bool prepare(QString& error);
    void start();
    // A paused sweep makes no request; a request already under way is taken in when it comes.
    void pause();
    // Goes on, the wait between two requests kept as if there had been no pause.
    void proceed();
    // Ends the run now; the sweep stays resumable. A request under way is abandoned.
    void stop();
    // Asked before each request, for a stop that may have come before stop() could be called.
    void stop_when(std::function<bool()> asked) { stop_asked_ = std::move(asked); }
    SweepFigures figures() const { return tally_.figures(); }

signals:
    // A station's page read, before it is stored: what a front end keeps of it goes first, so that a run killed
    // between the two only reads the station again.
    void page_read(const QString& station, const std::vector<TrainRecord>& records);
    void ended(const SweepEnd& end);

private:
    void next();
    void fetch();
    void receive(const FetchResult& result);
    // Whether the site asked to wait and the station gets another try.
    bool retry_later(const FetchResult& result);
    void take_page(const std::vector<TrainRecord>& records, const QByteArray& page_utf8);
    void take_failure(const FetchResult& result, const QString& message);
    void discover(const std::vector<TrainRecord>& records);
    void advance();
    void finish(SweepEnd::How how, const QString& station = {}, const QString& detail = {});
    void show_counts();

    SweepSettings settings_;
    Archive& archive_;
    SweepInfo sweep_;
    SweepReporter& reporter_;
    FetcherFactory make_fetcher_;
    RequestPacer pacer_;
    SweepTally tally_;
    std::unique_ptr<PageFetcher> fetcher_; // made at the first request
    std::function<bool()> stop_asked_;
    QTimer wait_timer_;
    QTimer ticker_;
    std::deque<QString> queue_;
    QSet<QString> known_; // every station the sweep holds
    int done_ = 0;
    int read_now_ = 0; // stored by this run
    int failed_ = 0;
    int asked_to_wait_ = 0; // for the station at the head of the queue
    int unreachable_in_row_ = 0;
    int troubled_in_row_ = 0; // stations the site failed, unreachable or answering 5xx or 429 after their tries
    QString last_trouble_;
    bool unreachable_in_trouble_ = false; // some of those could not reach the site
    bool end_not_noted_ = false;
    bool requesting_ = false;
    bool paused_ = false;
    bool ended_ = false;
};

} // namespace ostrel
