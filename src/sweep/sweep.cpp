// SPDX-License-Identifier: MIT
#include "sweep/sweep.h"

#include "lookup/fetch_failure.h"
#include "lookup/retry_after.h"
#include "lookup/station_query.h"

namespace ostrel {

namespace {

// The longest wait a site's Retry-After is taken at.
constexpr std::chrono::minutes kLongestAskedWait{10};
// Answers asking to wait that one station gets before it counts as failed and the sweep moves on.
constexpr int kTriesWhenAskedToWait = 5;

// Only these two statuses get the same station asked again. A 500 is site trouble as well, but
// fails its station at once.
bool asks_to_wait(const FetchResult& result)
{
    return result.outcome == FetchResult::Outcome::BadStatus && (result.status == 429 || result.status == 503);
}

// The site itself in trouble, as opposed to one station's page missing or unreadable.
bool site_trouble(const FetchResult& result)
{
    return is_site_unreachable(result.failure) ||
           (result.outcome == FetchResult::Outcome::BadStatus && (result.status >= 500 || result.status == 429));
}

} // namespace

// The parameter is moved from, so pacer_ takes its delay from settings_, which must therefore be
// declared before pacer_ in the class.
Sweep::Sweep(SweepSettings settings, Archive& archive, const SweepInfo& sweep, SweepReporter& reporter,
             FetcherFactory make_fetcher)
    : settings_(std::move(settings)), archive_(archive), sweep_(sweep), reporter_(reporter),
      make_fetcher_(std::move(make_fetcher)), pacer_(settings_.delay)
{
    wait_timer_.setSingleShot(true);
    // A coarse timer may fire 5 % early: a second between requests must be a whole second.
    wait_timer_.setTimerType(Qt::PreciseTimer);
    connect(&wait_timer_, &QTimer::timeout, this, &Sweep::fetch);
    ticker_.setInterval(1000);
    connect(&ticker_, &QTimer::timeout, this, [this] { reporter_.progressed(tally_.figures()); });
}

bool Sweep::prepare(QString& error)
{
    std::vector<SweepStation> stations = archive_.sweep_stations(sweep_.id, error);
    if (!error.isEmpty())
        return false;
    // Every station that is not Done is queued. known_ takes all of them, and must be full before
    // discover runs, since discover adds whatever is missing from it.
    for (const SweepStation& station : stations) {
        known_.insert(station.station);
        if (station.state == SweepState::Done)
            ++done_;
        else
            queue_.push_back(station.station);
    }
    if (settings_.discover) {
        // Stations read by an earlier run without discovery lead on too.
        std::vector<TrainRecord> met;
        for (const StationCall& call : archive_.sweep_calls(sweep_.id, {}, error))
            met.push_back(call.record);
        if (!error.isEmpty())
            return false;
        discover(met);
    }
    // Storing its first read makes the sweep unfinished again, not taking it up: a run that reads nothing leaves
    // its end as it was.
    return true;
}

void Sweep::start()
{
    ticker_.start();
    show_counts();
    next();
}

// Holds back only the next request: one already under way runs on, and its answer is still taken.
// The next() that follows then returns at the pause check.
void Sweep::pause()
{
    if (ended_ || paused_)
        return;
    paused_ = true;
    tally_.set_paused(true);
    wait_timer_.stop();
    reporter_.progressed(tally_.figures());
}

void Sweep::proceed()
{
    if (ended_ || !paused_)
        return;
    paused_ = false;
    tally_.set_paused(false);
    reporter_.progressed(tally_.figures());
    // The stopped timer needs no restoring: next() asks the pacer afresh how long is left, and
    // does nothing while a request is still under way.
    next();
}

void Sweep::stop()
{
    if (ended_)
        return;
    wait_timer_.stop();
    if (fetcher_)
        fetcher_->abort();
    finish(SweepEnd::How::Stopped);
}

void Sweep::next()
{
    // Called again by a continue before the queued call of the last station came: one request at a time.
    if (ended_ || requesting_ || wait_timer_.isActive())
        return;
    // Looked at before the pause, so that a stop asked for takes effect here even while the sweep
    // is paused.
    if (stop_asked_ && stop_asked_()) {
        stop();
        return;
    }
    if (paused_)
        return;
    if (queue_.empty()) {
        QString error;
        // A sweep that already has a finish time keeps it when this run stored no page. Failing to
        // write the time still ends the sweep as Finished, but marks that end as troubled.
        const bool newly_finished = read_now_ > 0 || !sweep_.finished_at.isValid();
        if (newly_finished && !archive_.set_sweep_finished(sweep_.id, true, error)) {
            reporter_.problem(QStringLiteral("无法记下扫描已结束：%1").arg(error));
            end_not_noted_ = true;
        }
        finish(SweepEnd::How::Finished);
        return;
    }
    // Comes after the empty-queue check, so a sweep whose last station reaches the limit still
    // counts as finished. It must also precede the check on troubled_in_row_, because unreachable
    // stations raise both counters and would otherwise be reported as site errors.
    if (unreachable_in_row_ == kUnreachableStations) {
        finish(SweepEnd::How::Unreachable);
        return;
    }
    // A site answering only errors is as far out of reach: backing off station after station would take days.
    if (troubled_in_row_ == kUnreachableStations) {
        finish(SweepEnd::How::SiteErrors, {}, last_trouble_);
        return;
    }
    const std::chrono::milliseconds wait = pacer_.wait(RequestPacer::Clock::now());
    if (wait.count() > 0)
        wait_timer_.start(wait);
    else
        fetch();
}

// Asks for the station at the front of the queue, which stays there until advance() removes it.
// The fetcher is made at the first request and kept; if it cannot be made, that station fails and
// the next one tries again.
void Sweep::fetch()
{
    pacer_.started(RequestPacer::Clock::now());
    tally_.requesting(queue_.front());
    reporter_.progressed(tally_.figures());
    if (!fetcher_) {
        QString error;
        fetcher_ = make_fetcher_(error);
        if (!fetcher_) {
            FetchResult failed;
            failed.failure = FetchResult::Failure::Other;
            take_failure(failed, error);
            return;
        }
        fetcher_->on_finished = [this](const FetchResult& result) { receive(result); };
    }
    // Set before the start, so that an answer arriving during the call is not overwritten by it.
    requesting_ = true;
    fetcher_->start(station_search_url(settings_.source_url, queue_.front()));
}

void Sweep::receive(const FetchResult& result)
{
    // Cleared first, because retry_later calls next(), which returns at once while a request is
    // marked as under way.
    requesting_ = false;
    if (retry_later(result))
        return;
    const QString& station = queue_.front();
    StationQuery query = read_station_answer(result, station);
    if (query.failure) {
        QString message = *query.failure;
        if (result.failure != FetchResult::Failure::None)
            message += QStringLiteral("（%1）").arg(fetch_failure_reason(result.failure));
        else if (result.outcome == FetchResult::Outcome::BadStatus)
            message += QStringLiteral("（网站答复%1）").arg(result.status);
        take_failure(result, message);
    } else {
        take_page(query.records, result.page_utf8);
    }
}

bool Sweep::retry_later(const FetchResult& result)
{
    // The counter rises only for answers that ask to wait. Four of them are retried; the fifth
    // returns false, and the station goes on to be handled as a failure. advance() resets the
    // count for the next station.
    if (!asks_to_wait(result) || ++asked_to_wait_ >= kTriesWhenAskedToWait)
        return false;
    const auto now = RequestPacer::Clock::now();
    pacer_.site_failed(retry_after(result.retry_after, QDateTime::currentDateTimeUtc(), kLongestAskedWait), now);
    // Rounded up to whole seconds for the message: 1200 ms gives 2199 / 1000, so 2.
    const qint64 seconds = (pacer_.wait(now).count() + 999) / 1000;
    reporter_.note(QStringLiteral("网站答复%1，%2秒后再试%3").arg(result.status).arg(seconds).arg(queue_.front()));
    next();
    return true;
}

void Sweep::take_page(const std::vector<TrainRecord>& records, const QByteArray& page_utf8)
{
    const QString station = queue_.front();
    unreachable_in_row_ = 0;
    troubled_in_row_ = 0;
    unreachable_in_trouble_ = false;
    pacer_.answered();
    emit page_read(station, records);
    QString error;
    const ReadToStore read{station, QDateTime::currentDateTimeUtc(),
                           station_search_url(settings_.source_url, station).toString(), page_utf8, records};
    // On failure the sweep ends without advance(), so the station is still in the queue and is
    // counted as left, not as done or failed.
    if (!archive_.store_in_sweep(sweep_.id, read, error)) {
        finish(SweepEnd::How::NotStored, station, error);
        return;
    }
    ++done_;
    ++read_now_;
    tally_.resolved();
    reporter_.station_read(station, count_trains(records));
    if (settings_.discover)
        discover(records);
    advance();
}

void Sweep::take_failure(const FetchResult& result, const QString& message)
{
    const QString station = queue_.front();
    // Unreachable stations also count as site trouble, so the second counter is never below the
    // first. After a connection failure and then a 500 they stand at 0 and 2, and the flag below
    // stays true, as the run of trouble includes an unreachable station. A 404 resets all three.
    unreachable_in_row_ = is_site_unreachable(result.failure) ? unreachable_in_row_ + 1 : 0;
    troubled_in_row_ = site_trouble(result) ? troubled_in_row_ + 1 : 0;
    unreachable_in_trouble_ = troubled_in_row_ > 0 && (unreachable_in_trouble_ || unreachable_in_row_ > 0);
    if (site_trouble(result)) {
        last_trouble_ = result.outcome == FetchResult::Outcome::BadStatus
                            ? QStringLiteral("网站答复%1").arg(result.status)
                            : fetch_failure_reason(result.failure);
        pacer_.site_failed(std::nullopt, RequestPacer::Clock::now());
    } else {
        // Any other failure, such as a missing page, does not speak against the site and ends the
        // row of failures the back-off grows by.
        pacer_.answered();
    }
    QString error;
    if (!archive_.mark_sweep_failed(sweep_.id, station, message, error)) {
        finish(SweepEnd::How::NotMarked, station, error);
        return;
    }
    ++failed_;
    tally_.resolved();
    reporter_.station_failed(station, message);
    advance();
}

void Sweep::discover(const std::vector<TrainRecord>& records)
{
    QStringList met;
    for (const TrainRecord& record : records) {
        for (const std::string* name : {&record.start_station, &record.end_station}) {
            const QString station = QString::fromStdString(*name).trimmed();
            // The limit counts every known station, those already done included; names met beyond
            // it are dropped without a message. Inserting each name at once keeps one that occurs
            // in several records from being added twice.
            if (station.isEmpty() || known_.contains(station) || known_.size() >= settings_.max_stations)
                continue;
            known_.insert(station);
            met.append(station);
        }
    }
    if (met.isEmpty())
        return;
    QString error;
    if (!archive_.add_sweep_stations(sweep_.id, met, error)) {
        reporter_.problem(QStringLiteral("无法把新遇到的%1站加入扫描：%2").arg(met.size()).arg(error));
        // Forgotten again, so that a later page naming these stations can bring them back. They
        // join the queue only once the archive holds them.
        for (const QString& station : met)
            known_.remove(station);
        return;
    }
    queue_.insert(queue_.end(), met.begin(), met.end());
}

void Sweep::advance()
{
    queue_.pop_front();
    asked_to_wait_ = 0;
    show_counts();
    // Through the event loop, so that a stop that came meanwhile is seen before the next station.
    QMetaObject::invokeMethod(this, &Sweep::next, Qt::QueuedConnection);
}

void Sweep::finish(SweepEnd::How how, const QString& station, const QString& detail)
{
    ended_ = true;
    ticker_.stop();
    SweepEnd end;
    end.how = how;
    end.station = station;
    end.detail = detail;
    end.done = done_;
    end.failed = failed_;
    end.total = static_cast<int>(known_.size());
    // After a stop during a request, the station being asked is still at the front and counts as
    // left.
    end.left = static_cast<int>(queue_.size());
    end.troubled = failed_ > 0 || end_not_noted_;
    end.reached_not = unreachable_in_trouble_;
    emit ended(end);
}

void Sweep::show_counts()
{
    tally_.set_counts(done_, failed_, static_cast<int>(known_.size()));
    reporter_.progressed(tally_.figures());
}

} // namespace ostrel
