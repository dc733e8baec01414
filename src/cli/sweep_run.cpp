// SPDX-License-Identifier: MIT
#include "cli/sweep_run.h"

#include "cli/combined_workbook.h"
#include "cli/page_fetcher_loader.h"
#include "export/exporter.h"
#include "lookup/fetch_failure.h"
#include "profile/profile_export.h"
#include "profile/station_profile.h"

namespace ostrel::cli {

namespace {

constexpr int kFailedStatus = 1;

SweepSettings settings_of(const Options& options, QString source_url)
{
    return {std::move(source_url), options.delay, options.discover, options.max_stations};
}

} // namespace

SweepRun::SweepRun(const Options& options, QString source_url, Archive& archive, const SweepInfo& sweep,
                   SweepProgress& progress)
    : options_(options), archive_(archive), progress_(progress),
      sweep_(settings_of(options, std::move(source_url)), archive, sweep, progress, make_page_fetcher)
{
    connect(&sweep_, &Sweep::page_read, this, &SweepRun::write_files);
    connect(&sweep_, &Sweep::ended, this, &SweepRun::end);
}

void SweepRun::watch_interrupts(const InterruptWatch& watch)
{
    // Asked before each request too: a Ctrl+C that came while a station was stored is seen before the next one.
    sweep_.stop_when([&watch] { return watch.requested(); });
    connect(&watch, &InterruptWatch::interrupted, &sweep_, &Sweep::stop);
}

void SweepRun::write_files(const QString& station, const std::vector<TrainRecord>& records)
{
    if (options_.output_dir.isEmpty())
        return;
    const std::optional<std::string> failure = guarded_export([&] {
        std::optional<std::string> failed =
            export_schedule(options_.output_dir, station, sheet_rows(records), duplicate_report_text(records));
        if (!failed && options_.profile)
            failed = export_profile(options_.output_dir, station, station_profile(records));
        return failed;
    });
    if (failure) {
        files_failed_ = true;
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
    for (const SweepStation& station : archive_.sweep_stations(sweep_.info().id, error)) {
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
        files_failed_ = true;
        progress_.failed(QStringLiteral("无法从存档读出合并工作簿的车站：%1").arg(error));
        return;
    }
    if (const std::optional<QString> failure = write_combined_workbook(options_.combined_file, stations, false)) {
        files_failed_ = true;
        progress_.failed(*failure);
    }
}

void SweepRun::end(const SweepEnd& end)
{
    const QString& name = sweep_.info().name;
    switch (end.how) {
    case SweepEnd::How::Finished:
        write_combined();
        progress_.finish(
            QStringLiteral("扫描“%1”：%2站，已读%3，失败%4").arg(name).arg(end.total).arg(end.done).arg(end.failed));
        emit finished(end.troubled || files_failed_ ? kFailedStatus : 0);
        return;
    case SweepEnd::How::Stopped:
        progress_.finish(QStringLiteral("已中断：扫描“%1”已读%2站，未读%3站；用同一命令续扫")
                             .arg(name)
                             .arg(end.done)
                             .arg(end.total - end.done));
        emit finished(kInterruptedStatus);
        return;
    case SweepEnd::How::Unreachable:
        stop(end, QStringLiteral("连续%1站无法访问网站，扫描停止；其余%2站未读，稍后用同一命令续扫")
                      .arg(kUnreachableStations)
                      .arg(end.left));
        return;
    case SweepEnd::How::SiteErrors:
        stop(end, (end.reached_not
                       ? QStringLiteral("连续%1站无法访问网站或网站只答复错误（最后一站：%2），扫描停止；"
                                        "其余%3站未读，稍后用同一命令续扫")
                       : QStringLiteral("连续%1站网站只答复错误（%2），扫描停止；其余%3站未读，稍后用同一命令续扫"))
                      .arg(kUnreachableStations)
                      .arg(end.detail)
                      .arg(end.left));
        return;
    case SweepEnd::How::NotStored:
        stop(end, QStringLiteral("%1未存档：%2；扫描停止，腾出空间后用同一命令续扫").arg(end.station, end.detail));
        return;
    case SweepEnd::How::NotMarked:
        stop(end,
             QStringLiteral("无法在存档中记下%1失败：%2；扫描停止，稍后用同一命令续扫").arg(end.station, end.detail));
        return;
    }
}

void SweepRun::stop(const SweepEnd& end, const QString& why)
{
    progress_.failed(why);
    write_combined();
    progress_.finish(
        QStringLiteral("扫描“%1”未完成：已读%2站，未读%3站").arg(sweep_.info().name).arg(end.done).arg(end.left));
    emit finished(kFailedStatus);
}

} // namespace ostrel::cli
