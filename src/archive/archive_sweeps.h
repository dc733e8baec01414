// SPDX-License-Identifier: MIT
#pragma once

#include "archive/archive_connection.h"
#include "archive/archive_types.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace ostrel {

class StoredReads;

// The archive's sweeps: named sets of reads, one per station, taken together so that the network they describe can
// be rebuilt. Each station's outcome is kept with it, so that a sweep stopped at any moment resumes where it was.
class ArchiveSweeps {
public:
    ArchiveSweeps(ArchiveConnection& db, StoredReads& reads);

    // The sweep named `name`, begun now when there is none yet.
    std::optional<SweepInfo> open_sweep(const QString& name, QString& error);
    std::vector<SweepInfo> sweeps(QString& error); // in the order started
    std::optional<SweepInfo> sweep_named(const QString& name, QString& error);
    // The last begun of the finished sweeps that read at least one station.
    std::optional<SweepInfo> latest_finished_sweep(QString& error);
    // Adds, pending and after the others, those of `stations` the sweep does not hold yet; how many it added.
    std::optional<int> add_sweep_stations(qint64 sweep_id, const QStringList& stations, QString& error);
    // In the order added.
    std::vector<SweepStation> sweep_stations(qint64 sweep_id, QString& error);
    // One transaction: the read stored as store() does, and its station marked done with it. Done means stored.
    // A finished sweep is unfinished again with it.
    bool store_in_sweep(qint64 sweep_id, const ReadToStore& read, QString& error);
    bool mark_sweep_failed(qint64 sweep_id, const QString& station, const QString& reason, QString& error);
    // Forgets the sweep: its name and its stations' outcomes. The reads it stored stay, as every other read does.
    bool delete_sweep(qint64 sweep_id, QString& error);
    // Finished now, or unfinished again while a run takes it up.
    bool set_sweep_finished(qint64 sweep_id, bool finished, QString& error);

private:
    using Statement = ArchiveConnection::Statement;

    std::vector<SweepInfo> sweep_rows(const char* where_and_order, const QString& name, QString& error);

    ArchiveConnection& db_;
    // A sweep's station is stored as any read is, in the same transaction as its mark.
    StoredReads& reads_;
};

} // namespace ostrel
