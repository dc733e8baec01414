// SPDX-License-Identifier: MIT
#include "archive/archive_sweeps.h"

#include "archive/sql_values.h"
#include "archive/stored_reads.h"

#include <sqlite3.h>

namespace ostrel {

using namespace sql_values;

namespace {

// sweep_row reads these columns by position, so both must change together. The LEFT JOIN keeps a
// sweep that has no stations yet: count(t.station) skips its NULL row and gives 0, and total()
// gives 0 where sum() would give NULL. Station states 1, 1, 2, 0 come back as 4 stations, 2 done,
// 1 failed, 1 pending. Whatever is appended must group by s.id, or all sweeps would be counted as
// one row.
const char kSweepColumns[] =
    "SELECT s.id, s.name, s.started_at, s.finished_at, count(t.station), total(t.state = 1), total(t.state = 2),"
    " total(t.state = 0) FROM sweeps s LEFT JOIN sweep_stations t ON t.sweep_id = s.id ";

SweepInfo sweep_row(sqlite3_stmt* statement)
{
    SweepInfo sweep;
    sweep.id = sqlite3_column_int64(statement, 0);
    sweep.name = text_column(statement, 1);
    sweep.started_at = time_column(statement, 2);
    // NULL marks an unfinished sweep; finished_at then keeps its initial value instead of being
    // read as a time.
    if (sqlite3_column_type(statement, 3) != SQLITE_NULL)
        sweep.finished_at = time_column(statement, 3);
    sweep.stations = sqlite3_column_int(statement, 4);
    sweep.done = sqlite3_column_int(statement, 5);
    sweep.failed = sqlite3_column_int(statement, 6);
    sweep.pending = sqlite3_column_int(statement, 7);
    return sweep;
}

} // namespace

ArchiveSweeps::ArchiveSweeps(ArchiveConnection& db, StoredReads& reads) : db_(db), reads_(reads) {}

// where_and_order goes into the SQL text as it stands, so callers pass literals only; a value from
// outside travels as ?1 through name. Queries without a ?1 pass an empty name, which then has no
// parameter to fill.
std::vector<SweepInfo> ArchiveSweeps::sweep_rows(const char* where_and_order, const QString& name, QString& error)
{
    db_.start_deadline(kOperationLimit);
    const QByteArray sql = QByteArray(kSweepColumns) + where_and_order;
    Statement select = db_.prepare(sql.constData(), error);
    if (!select)
        return {};
    bind_text(select.get(), 1, name.toUtf8());
    return db_.all_rows(select, sweep_row, error);
}

std::vector<SweepInfo> ArchiveSweeps::sweeps(QString& error)
{
    // The id settles the order of sweeps begun in the same millisecond.
    return sweep_rows("GROUP BY s.id ORDER BY s.started_at, s.id", {}, error);
}

std::optional<SweepInfo> ArchiveSweeps::sweep_named(const QString& name, QString& error)
{
    // Names are unique, so at most one row comes back. GROUP BY is needed even so: without it an
    // aggregate query returns one row when nothing matches, and an unknown name would look like a
    // sweep full of zeros. An unknown name gives nullopt with no error text.
    std::vector<SweepInfo> found = sweep_rows("WHERE s.name = ?1 GROUP BY s.id", name, error);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

// Considers only sweeps with finished_at set, so one that store_in_sweep has reopened drops out
// until set_sweep_finished marks it again.
std::optional<SweepInfo> ArchiveSweeps::latest_finished_sweep(QString& error)
{
    // By the order begun: finishing an older sweep again makes it no later. One that read no station describes no
    // network.
    std::vector<SweepInfo> found = sweep_rows("WHERE s.finished_at IS NOT NULL GROUP BY s.id HAVING total(t.state = 1)"
                                              " > 0 ORDER BY s.started_at DESC, s.id DESC LIMIT 1",
                                              {}, error);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

// Finds the sweep of this name or begins it. The UNIQUE name makes the insert a no-op for an
// existing sweep, which keeps its started_at and finished_at; opening a finished sweep does not
// reopen it.
std::optional<SweepInfo> ArchiveSweeps::open_sweep(const QString& name, QString& error)
{
    db_.start_deadline(kOperationLimit);
    const bool made = db_.in_transaction(
        [&](QString& failure) {
            return db_.run(
                "INSERT OR IGNORE INTO sweeps(name, started_at) VALUES(?1, ?2)",
                [&](sqlite3_stmt* insert) {
                    bind_text(insert, 1, name.toUtf8());
                    sqlite3_bind_int64(insert, 2, QDateTime::currentMSecsSinceEpoch());
                },
                failure);
        },
        error);
    if (!made)
        return std::nullopt;
    // Looked up by name, not by the last inserted row id, which an ignored insert does not set.
    std::optional<SweepInfo> sweep = sweep_named(name, error);
    if (!sweep && error.isEmpty())
        error = QStringLiteral("存档中找不到扫描“%1”").arg(name);
    return sweep;
}

// Returns how many stations were new to the sweep, and nullopt on failure, so 0 means that all
// were already there. With a last position of 3 and the list A, B, C where B is known, A gets 4, B
// is ignored at 5, C gets 5, and the result is 2.
std::optional<int> ArchiveSweeps::add_sweep_stations(qint64 sweep_id, const QStringList& stations, QString& error)
{
    db_.start_deadline(kOperationLimit);
    int added = 0;
    const bool done = db_.in_transaction(
        [&](QString& failure) {
            // An empty sweep gives 0 through coalesce, so its first station gets position 1.
            Statement last =
                db_.prepare("SELECT coalesce(max(position), 0) FROM sweep_stations WHERE sweep_id = ?1", failure);
            Statement insert = db_.prepare("INSERT OR IGNORE INTO sweep_stations(sweep_id, position, station, state,"
                                           " last_error, attempts) VALUES(?1, ?2, ?3, 0, '', 0)",
                                           failure);
            if (!last || !insert)
                return false;
            sqlite3_bind_int64(last.get(), 1, sweep_id);
            if (sqlite3_step(last.get()) != SQLITE_ROW) {
                failure = describe(db_.handle(), sqlite3_errcode(db_.handle()));
                return false;
            }
            qint64 position = sqlite3_column_int64(last.get(), 0);
            sqlite3_bind_int64(insert.get(), 1, sweep_id);
            for (const QString& station : stations) {
                // A reset keeps the bindings, so the sweep id bound before the loop holds for
                // every station.
                sqlite3_reset(insert.get());
                sqlite3_bind_int64(insert.get(), 2, position + 1);
                bind_text(insert.get(), 3, station.toUtf8());
                if (!db_.step_done(insert, failure))
                    return false;
                // An ignored insert changes no row. Advancing only on a real one keeps positions
                // without gaps, also when the list names a station twice.
                if (sqlite3_changes(db_.handle()) > 0) {
                    ++position;
                    ++added;
                }
            }
            return true;
        },
        error);
    return done ? std::optional(added) : std::nullopt;
}

std::vector<SweepStation> ArchiveSweeps::sweep_stations(qint64 sweep_id, QString& error)
{
    // Rows gathered before a failure are still returned, so an empty error is what tells that the
    // list is whole.
    db_.start_deadline(kOperationLimit);
    std::vector<SweepStation> found;
    Statement select = db_.prepare("SELECT station, state, read_id, last_error, attempts FROM sweep_stations"
                                   " WHERE sweep_id = ?1 ORDER BY position",
                                   error);
    if (!select)
        return found;
    sqlite3_bind_int64(select.get(), 1, sweep_id);
    db_.each_row(
        select,
        [&](sqlite3_stmt* row) {
            const int state = sqlite3_column_int(row, 1);
            // A state other than 1 or 2 counts as pending. A station without a stored read has a
            // NULL read_id, which SQLite hands over as 0.
            found.push_back({text_column(row, 0),
                             state == 1   ? SweepState::Done
                             : state == 2 ? SweepState::Failed
                                          : SweepState::Pending,
                             sqlite3_column_int64(row, 2), text_column(row, 3), sqlite3_column_int(row, 4)});
            return true;
        },
        error);
    return found;
}

// The read, the station's mark and the reopening of the sweep share one transaction, so a station
// is not marked done without its read. That is why store_in_transaction is used here: SQLite does
// not nest BEGIN.
bool ArchiveSweeps::store_in_sweep(qint64 sweep_id, const ReadToStore& read, QString& error)
{
    db_.start_deadline(kOperationLimit);
    return db_.in_transaction(
        [&](QString& failure) {
            qint64 read_id = 0;
            if (!reads_.store_in_transaction(read, read_id, failure))
                return false;
            // Also turns a failed station into a done one: the old error is cleared, while
            // attempts keeps its count of failures.
            Statement mark = db_.prepare("UPDATE sweep_stations SET state = 1, read_id = ?3, last_error = ''"
                                         " WHERE sweep_id = ?1 AND station = ?2",
                                         failure);
            if (!mark)
                return false;
            sqlite3_bind_int64(mark.get(), 1, sweep_id);
            bind_text(mark.get(), 2, read.station.toUtf8());
            sqlite3_bind_int64(mark.get(), 3, read_id);
            if (!db_.step_done(mark, failure))
                return false;
            // An UPDATE that matches no row is still a success to SQLite, so the count shows
            // whether the station was added to this sweep beforehand.
            if (sqlite3_changes(db_.handle()) != 1) {
                failure = QStringLiteral("扫描中没有车站%1").arg(read.station);
                return false;
            }
            // A finished sweep that reads again is unfinished until that run ends, and only then: a run that reads
            // nothing leaves its end as it was.
            return db_.run(
                "UPDATE sweeps SET finished_at = NULL WHERE id = ?1",
                [&](sqlite3_stmt* reopen) { sqlite3_bind_int64(reopen, 1, sweep_id); }, failure);
        },
        error);
}

bool ArchiveSweeps::mark_sweep_failed(qint64 sweep_id, const QString& station, const QString& reason, QString& error)
{
    // Two failures and then a stored read leave state 1 with attempts at 2.
    db_.start_deadline(kOperationLimit);
    // A station once read stays read: a later failure of it in the same sweep tells nothing new.
    return db_.run(
        "UPDATE sweep_stations SET state = 2, last_error = ?3, attempts = attempts + 1"
        " WHERE sweep_id = ?1 AND station = ?2 AND state <> 1",
        [&](sqlite3_stmt* mark) {
            sqlite3_bind_int64(mark, 1, sweep_id);
            bind_text(mark, 2, station.toUtf8());
            bind_text(mark, 3, reason.toUtf8());
        },
        error);
}

bool ArchiveSweeps::delete_sweep(qint64 sweep_id, QString& error)
{
    db_.start_deadline(kOperationLimit);
    return db_.in_transaction(
        [&](QString& failure) {
            // The tables declare no foreign keys, so the station rows must be deleted explicitly.
            // The stored reads they point to stay in the archive.
            for (const char* sql :
                 {"DELETE FROM sweep_stations WHERE sweep_id = ?1", "DELETE FROM sweeps WHERE id = ?1"}) {
                Statement remove = db_.prepare(sql, failure);
                if (!remove)
                    return false;
                sqlite3_bind_int64(remove.get(), 1, sweep_id);
                if (!db_.step_done(remove, failure))
                    return false;
            }
            return true;
        },
        error);
}

bool ArchiveSweeps::set_sweep_finished(qint64 sweep_id, bool finished, QString& error)
{
    db_.start_deadline(kOperationLimit);
    // Finishing again replaces the earlier end time; started_at is untouched, so the sweep keeps
    // its place in the order. Stations still pending do not prevent finishing.
    return db_.run(
        "UPDATE sweeps SET finished_at = ?2 WHERE id = ?1",
        [&](sqlite3_stmt* mark) {
            sqlite3_bind_int64(mark, 1, sweep_id);
            if (finished)
                sqlite3_bind_int64(mark, 2, QDateTime::currentMSecsSinceEpoch());
            else
                sqlite3_bind_null(mark, 2);
        },
        error);
}

} // namespace ostrel
