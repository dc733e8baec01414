// SPDX-License-Identifier: MIT
#pragma once

#include "network/network_comparison.h"
#include "network/station_coverage.h"
#include "routes/route_book.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace ostrel {

class Archive;

struct SweepSummary {
    QString name;
    QDateTime started_at; // UTC
    QDateTime finished_at;
    int stations = 0;
};

// Two sweeps compared: what each was, the stations compared, both sweeps' routes over them, and the changes.
struct NetworkReport {
    SweepSummary earlier;
    SweepSummary later;
    StationCoverage coverage;
    RouteBook earlier_routes;
    RouteBook later_routes;
    NetworkComparison comparison;
};

// Told what the report is doing, "重建两轮的车次经路", from the thread that makes it.
using ReportStage = std::function<void(const QString& stage)>;

// Compares the finished sweeps named earlier and later, or with both names empty the latest two finished (by the
// time they finished). Nothing when a sweep is missing or unfinished or the archive cannot be read: `error` then
// names it and says why.
std::optional<NetworkReport> network_report(Archive& archive, const QString& earlier, const QString& later,
                                            QString& error, const ReportStage& stage = {});

// What to say when the archive has no finished sweep, or is not there yet.
QString no_finished_sweep_text();

// "全网变化_EARLIER_LATER.xlsx".
QString network_changes_file_name(const QString& earlier, const QString& later);

} // namespace ostrel
