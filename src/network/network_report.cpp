// SPDX-License-Identifier: MIT
#include "network/network_report.h"

#include "archive/archive.h"

#include <QThread>
#include <algorithm>
#include <memory>

namespace ostrel {

namespace {

SweepSummary summary_of(const SweepInfo& sweep)
{
    return {sweep.name, sweep.started_at, sweep.finished_at, sweep.stations};
}

std::optional<SweepInfo> finished_sweep(Archive& archive, const QString& name, QString& error)
{
    std::optional<SweepInfo> sweep = archive.sweep_named(name, error);
    if (!sweep) {
        if (error.isEmpty())
            error = QStringLiteral("存档中找不到扫描“%1”").arg(name);
        return std::nullopt;
    }
    if (!sweep->finished_at.isValid()) {
        error = QStringLiteral("扫描“%1”尚未完成（%2站中已读%3、失败%4、未读%5）")
                    .arg(name)
                    .arg(sweep->stations)
                    .arg(sweep->done)
                    .arg(sweep->failed)
                    .arg(sweep->pending);
        return std::nullopt;
    }
    return sweep;
}

// The latest two finished, the earlier first, in the order begun: an older sweep finished again stays the earlier.
std::optional<std::pair<SweepInfo, SweepInfo>> latest_two(Archive& archive, QString& error)
{
    std::vector<SweepInfo> finished = archive.sweeps(error); // in the order begun
    if (!error.isEmpty())
        return std::nullopt;
    // One that read no station describes no network to compare.
    std::erase_if(finished, [](const SweepInfo& sweep) { return !sweep.finished_at.isValid() || sweep.done == 0; });
    if (finished.empty()) {
        error = no_finished_sweep_text();
        return std::nullopt;
    }
    if (finished.size() < 2) {
        error = QStringLiteral("存档中已完成的扫描只有%1个，比较需要两个").arg(finished.size());
        return std::nullopt;
    }
    return std::pair(finished[finished.size() - 2], finished.back());
}

std::optional<std::vector<StationOutcome>> outcomes_of(Archive& archive, const SweepInfo& sweep, QString& error)
{
    const std::vector<SweepStation> stations = archive.sweep_stations(sweep.id, error);
    if (!error.isEmpty())
        return std::nullopt;
    std::vector<StationOutcome> outcomes;
    outcomes.reserve(stations.size());
    for (const SweepStation& station : stations) {
        const bool read = station.state == SweepState::Done;
        const QString why = station.state == SweepState::Failed ? QStringLiteral("读取失败：") + station.last_error
                                                                : QStringLiteral("未读");
        outcomes.push_back({station.station.toStdString(), read, read ? std::string() : why.toStdString()});
    }
    return outcomes;
}

// One sweep's calls are let go once its routes are built, so the two sweeps' calls are never held at once.
// The calls of the sweep at the compared stations.
std::optional<std::vector<StationCall>> calls_of(Archive& archive, const SweepInfo& sweep,
                                                 const std::vector<std::string>& compared, QString& error)
{
    std::vector<StationCall> calls = archive.sweep_calls(sweep.id, {}, error);
    if (!error.isEmpty())
        return std::nullopt;
    return calls_at(std::move(calls), compared);
}

// Each sweep's calls read and its routes built on a thread of its own, the earlier one through a second connection
// to the archive (an Archive is one thread's; SQLite lets two read at once), so the two sweeps take about the time of
// one. Each sweep's calls are let go once its routes are built.
bool build_both(Archive& archive, const std::pair<SweepInfo, SweepInfo>& sweeps, NetworkReport& report, QString& error)
{
    QString earlier_error;
    std::unique_ptr<QThread> builder(QThread::create([&] {
        QString notice;
        const std::unique_ptr<Archive> own = Archive::open(archive.path(), notice);
        if (!own) {
            earlier_error = notice;
            return;
        }
        if (auto calls = calls_of(*own, sweeps.first, report.coverage.compared, earlier_error))
            report.earlier_routes = build_routes(*calls);
    }));
    builder->start();
    if (auto calls = calls_of(archive, sweeps.second, report.coverage.compared, error))
        report.later_routes = build_routes(*calls);
    builder->wait();
    if (error.isEmpty())
        error = earlier_error;
    return error.isEmpty();
}

} // namespace

std::optional<NetworkReport> network_report(Archive& archive, const QString& earlier, const QString& later,
                                            QString& error, const ReportStage& stage)
{
    const auto tell = [&stage](const QString& text) {
        if (stage)
            stage(text);
    };
    std::optional<std::pair<SweepInfo, SweepInfo>> sweeps;
    if (earlier.isEmpty() && later.isEmpty()) {
        sweeps = latest_two(archive, error);
    } else if (auto first = finished_sweep(archive, earlier, error)) {
        if (auto second = finished_sweep(archive, later, error))
            sweeps = std::pair(*first, *second);
    }
    if (!sweeps)
        return std::nullopt;
    const auto earlier_outcomes = outcomes_of(archive, sweeps->first, error);
    const auto later_outcomes = earlier_outcomes ? outcomes_of(archive, sweeps->second, error) : std::nullopt;
    if (!later_outcomes)
        return std::nullopt;
    NetworkReport report;
    report.earlier = summary_of(sweeps->first);
    report.later = summary_of(sweeps->second);
    report.coverage = station_coverage(*earlier_outcomes, *later_outcomes);
    tell(QStringLiteral("重建两轮的车次经路"));
    if (!build_both(archive, *sweeps, report, error))
        return std::nullopt;
    tell(QStringLiteral("逐车次比较"));
    report.comparison = compare_networks(report.earlier_routes.routes(), report.later_routes.routes());
    return report;
}

QString no_finished_sweep_text()
{
    return QStringLiteral("存档中还没有已完成的扫描");
}

QString network_changes_file_name(const QString& earlier, const QString& later)
{
    return QStringLiteral("全网变化_%1_%2.xlsx").arg(earlier, later);
}

} // namespace ostrel
