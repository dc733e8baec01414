// SPDX-License-Identifier: MIT
#include "cli/sweep_run.h"

#include "cli/combined_workbook.h"
#include "cli/page_fetcher_loader.h"
#include "export/exporter.h"
#include "lookup/fetch_failure.h"
#include "lookup/retry_after.h"
#include "lookup/station_query.h"
#include "profile/profile_export.h"
#include "profile/station_profile.h"

#include <QCoreApplication>

namespace ostrel::cli {

namespace {

constexpr int kFailedStatus = 1;
// The longest wait a site's Retry-After is taken at.
constexpr std::chrono::minutes kLongestAskedWait{10};
// Answers asking to wait that one station gets before it counts as failed and the sweep moves on.
constexpr int kTriesWhenAskedToWait = 5;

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

SweepRun::SweepRun(const Options& options, QString source_url, Archive& archive, const SweepInfo& sweep,
                   SweepProgress& progress)
    : options_(options), source_url_(std::move(source_url)), archive_(archive), sweep_(sweep), progress_(progress),
      pacer_(options.delay)
{
    wait_timer_.setSingleShot(true);
    // A coarse timer may fire 5 % early: a second between requests must be a whole second.
    wait_timer_.setTimerType(Qt::PreciseTimer);
    connect(&wait_timer_, &QTimer::timeout, this, &SweepRun::fetch);
}

bool SweepRun::prepare(QString& error)
{
    std::vector<SweepStation> stations = archive_.sweep_stations(sweep_.id, error);
    if (!error.isEmpty())
        return false;
    for (const SweepStation& station : stations) {
        known_.insert(station.station);
        if (station.state == SweepState::Done)
            ++done_;
        else
            queue_.push_back(station.station);
    }
    if (options_.discover) {
        // Stations read by an earlier run without --discover lead on too.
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

void SweepRun::start()
{
    show_counts();
    next();
}

void SweepRun::watch_interrupts(const InterruptWatch& watch)
{
    watch_ = &watch;
    connect(&watch, &InterruptWatch::interrupted, this, &SweepRun::interrupt);
}

void SweepRun::interrupt()
{
    if (ended_)
        return;
    wait_timer_.stop();
    if (fetcher_)
        fetcher_->abort();
    progress_.finish(QStringLiteral("已中断：扫描“%1”已读%2站，未读%3站；用同一命令续扫")
                         .arg(sweep_.name)
                         .arg(done_)
                         .arg(known_.size() - done_));
    end(kInterruptedStatus);
}

void SweepRun::next()
{
    if (ended_)
        return;
    if (watch_ && watch_->requested()) {
        interrupt();
        return;
    }
    if (queue_.empty()) {
        QString error;
        const bool newly_finished = read_now_ > 0 || !sweep_.finished_at.isValid();
        if (newly_finished && !archive_.set_sweep_finished(sweep_.id, true, error))
            progress_.failed(QStringLiteral("无法记下扫描已结束：%1").arg(error));
        write_combined();
        progress_.finish(QStringLiteral("扫描“%1”：%2站，已读%3，失败%4")
                             .arg(sweep_.name)
                             .arg(known_.size())
                             .arg(done_)
                             .arg(failed_));
        end(any_failed_ || !error.isEmpty() ? kFailedStatus : 0);
        return;
    }
    if (unreachable_in_row_ == kUnreachableStations) {
        stop(QStringLiteral("连续%1站无法访问网站，扫描停止；其余%2站未读，稍后用同一命令续扫")
                 .arg(kUnreachableStations)
                 .arg(queue_.size()));
        return;
    }
    // A site answering only errors is as far out of reach: backing off station after station would take days.
    if (troubled_in_row_ == kUnreachableStations) {
        stop(QStringLiteral("连续%1站网站只答复错误（%2），扫描停止；其余%3站未读，稍后用同一命令续扫")
                 .arg(kUnreachableStations)
                 .arg(last_trouble_)
                 .arg(queue_.size()));
        return;
    }
    const std::chrono::milliseconds wait = pacer_.wait(RequestPacer::Clock::now());
    if (wait.count() > 0)
        wait_timer_.start(wait);
    else
        fetch();
}

void SweepRun::fetch()
{
    pacer_.started(RequestPacer::Clock::now());
    progress_.requesting(queue_.front());
    if (!fetcher_) {
        QString error;
        fetcher_ = make_page_fetcher(error);
        if (!fetcher_) {
            FetchResult failed;
            failed.failure = FetchResult::Failure::Other;
            take_failure(failed, error);
            return;
        }
        fetcher_->on_finished = [this](const FetchResult& result) { receive(result); };
    }
    fetcher_->start(station_search_url(source_url_, queue_.front()));
}

void SweepRun::receive(const FetchResult& result)
{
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

bool SweepRun::retry_later(const FetchResult& result)
{
    if (!asks_to_wait(result) || ++asked_to_wait_ >= kTriesWhenAskedToWait)
        return false;
    const auto now = RequestPacer::Clock::now();
    pacer_.site_failed(retry_after(result.retry_after, QDateTime::currentDateTimeUtc(), kLongestAskedWait), now);
    const qint64 seconds = (pacer_.wait(now).count() + 999) / 1000;
    progress_.note(QStringLiteral("网站答复%1，%2秒后再试%3").arg(result.status).arg(seconds).arg(queue_.front()));
    next();
    return true;
}

void SweepRun::take_page(const std::vector<TrainRecord>& records, const QByteArray& page_utf8)
{
    const QString station = queue_.front();
    unreachable_in_row_ = 0;
    troubled_in_row_ = 0;
    pacer_.answered();
    // The files first: a run killed between them and the store only reads the station again.
    write_files(records);
    QString error;
    const ReadToStore read{station, QDateTime::currentDateTimeUtc(),
                           station_search_url(source_url_, station).toString(), page_utf8, records};
    if (!archive_.store_in_sweep(sweep_.id, read, error)) {
        stop(QStringLiteral("%1未存档：%2；扫描停止，腾出空间后用同一命令续扫").arg(station, error));
        return;
    }
    ++done_;
    ++read_now_;
    progress_.station_done(station, count_trains(records));
    if (options_.discover)
        discover(records);
    advance();
}

void SweepRun::take_failure(const FetchResult& result, const QString& message)
{
    const QString station = queue_.front();
    unreachable_in_row_ = is_site_unreachable(result.failure) ? unreachable_in_row_ + 1 : 0;
    troubled_in_row_ = site_trouble(result) ? troubled_in_row_ + 1 : 0;
    if (site_trouble(result)) {
        last_trouble_ = result.outcome == FetchResult::Outcome::BadStatus
                            ? QStringLiteral("网站答复%1").arg(result.status)
                            : fetch_failure_reason(result.failure);
        pacer_.site_failed(std::nullopt, RequestPacer::Clock::now());
    } else {
        pacer_.answered();
    }
    QString error;
    if (!archive_.mark_sweep_failed(sweep_.id, station, message, error)) {
        stop(QStringLiteral("无法在存档中记下%1失败：%2；扫描停止，稍后用同一命令续扫").arg(station, error));
        return;
    }
    any_failed_ = true;
    ++failed_;
    progress_.station_failed(station, message);
    advance();
}

void SweepRun::discover(const std::vector<TrainRecord>& records)
{
    QStringList met;
    for (const TrainRecord& record : records) {
        for (const std::string* name : {&record.start_station, &record.end_station}) {
            const QString station = QString::fromStdString(*name).trimmed();
            if (station.isEmpty() || known_.contains(station) || known_.size() >= options_.max_stations)
                continue;
            known_.insert(station);
            met.append(station);
        }
    }
    if (met.isEmpty())
        return;
    QString error;
    if (!archive_.add_sweep_stations(sweep_.id, met, error)) {
        progress_.failed(QStringLiteral("无法把新遇到的%1站加入扫描：%2").arg(met.size()).arg(error));
        for (const QString& station : met)
            known_.remove(station);
        return;
    }
    queue_.insert(queue_.end(), met.begin(), met.end());
}

void SweepRun::write_files(const std::vector<TrainRecord>& records)
{
    if (options_.output_dir.isEmpty())
        return;
    const QString& station = queue_.front();
    const std::optional<std::string> failure = guarded_export([&] {
        std::optional<std::string> failed =
            export_schedule(options_.output_dir, station, sheet_rows(records), duplicate_report_text(records));
        if (!failed && options_.profile)
            failed = export_profile(options_.output_dir, station, station_profile(records));
        return failed;
    });
    if (failure) {
        any_failed_ = true;
        progress_.failed(QStringLiteral("%1：%2").arg(station, export_failure_message(*failure)));
    }
}

void SweepRun::write_combined()
{
    if (options_.combined_file.isEmpty())
        return;
    // Every station the sweep has read, in earlier runs too, from its stored read.
    QString error;
    std::vector<CombinedStation> stations;
    for (const SweepStation& station : archive_.sweep_stations(sweep_.id, error)) {
        if (station.state != SweepState::Done)
            continue;
        const std::optional<ArchivedRead> read = archive_.read(station.read_id, error);
        if (!read)
            break;
        CombinedStation sheet{
            station.station, station_rows(sheet_rows(read->records)), count_trains(read->records), 0, {}};
        duplicate_report_text(read->records, &sheet.duplicate_messages);
        stations.push_back(std::move(sheet));
    }
    if (!error.isEmpty()) {
        any_failed_ = true;
        progress_.failed(QStringLiteral("无法从存档读出合并工作簿的车站：%1").arg(error));
        return;
    }
    if (const std::optional<QString> failure = write_combined_workbook(options_.combined_file, stations, false)) {
        any_failed_ = true;
        progress_.failed(*failure);
    }
}

void SweepRun::advance()
{
    queue_.pop_front();
    asked_to_wait_ = 0;
    show_counts();
    // Through the event loop, so that a Ctrl+C that came meanwhile is seen before the next station.
    QMetaObject::invokeMethod(this, &SweepRun::next, Qt::QueuedConnection);
}

void SweepRun::stop(const QString& why)
{
    any_failed_ = true;
    progress_.failed(why);
    write_combined();
    progress_.finish(
        QStringLiteral("扫描“%1”未完成：已读%2站，未读%3站").arg(sweep_.name).arg(done_).arg(queue_.size()));
    end(kFailedStatus);
}

void SweepRun::end(int exit_status)
{
    ended_ = true;
    emit finished(exit_status);
}

void SweepRun::show_counts()
{
    progress_.set_counts(done_, failed_, static_cast<int>(known_.size()));
}

} // namespace ostrel::cli
