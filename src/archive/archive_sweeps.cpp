// SPDX-License-Identifier: MIT
// The archive's sweeps and the calls they are rebuilt from.
#include "archive/archive.h"
#include "archive/sql_values.h"

#include <algorithm>
#include <sqlite3.h>

namespace ostrel {

using namespace sql_values;

namespace {

const char kSweepColumns[] =
    "SELECT s.id, s.name, s.started_at, s.finished_at, count(t.station), total(t.state = 1), total(t.state = 2),"
    " total(t.state = 0) FROM sweeps s LEFT JOIN sweep_stations t ON t.sweep_id = s.id ";

SweepInfo sweep_row(sqlite3_stmt* statement)
{
    SweepInfo sweep;
    sweep.id = sqlite3_column_int64(statement, 0);
    sweep.name = text_column(statement, 1);
    sweep.started_at = time_column(statement, 2);
    if (sqlite3_column_type(statement, 3) != SQLITE_NULL)
        sweep.finished_at = time_column(statement, 3);
    sweep.stations = sqlite3_column_int(statement, 4);
    sweep.done = sqlite3_column_int(statement, 5);
    sweep.failed = sqlite3_column_int(statement, 6);
    sweep.pending = sqlite3_column_int(statement, 7);
    return sweep;
}

std::string string_column(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

const char kCallColumns[] = "SELECT t.station, c.train_no, c.train_type, c.start_station, c.end_station, c.arrival,"
                            " c.departure ";

} // namespace

std::vector<SweepInfo> Archive::sweep_rows(const char* where_and_order, const QString& name, QString& error)
{
    start_deadline(kOperationLimit);
    std::vector<SweepInfo> found;
    const QByteArray sql = QByteArray(kSweepColumns) + where_and_order;
    Statement select = prepare(sql.constData(), error);
    if (!select)
        return found;
    bind_text(select.get(), 1, name.toUtf8());
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(select.get())) == SQLITE_ROW)
        found.push_back(sweep_row(select.get()));
    if (code != SQLITE_DONE)
        error = describe(db_.get(), code);
    return found;
}

std::vector<SweepInfo> Archive::sweeps(QString& error)
{
    return sweep_rows("GROUP BY s.id ORDER BY s.started_at, s.id", {}, error);
}

std::optional<SweepInfo> Archive::sweep_named(const QString& name, QString& error)
{
    std::vector<SweepInfo> found = sweep_rows("WHERE s.name = ?1 GROUP BY s.id", name, error);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

std::optional<SweepInfo> Archive::latest_finished_sweep(QString& error)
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

std::optional<SweepInfo> Archive::open_sweep(const QString& name, QString& error)
{
    start_deadline(kOperationLimit);
    const bool made = in_transaction(
        [&](QString& failure) {
            Statement insert = prepare("INSERT OR IGNORE INTO sweeps(name, started_at) VALUES(?1, ?2)", failure);
            if (!insert)
                return false;
            bind_text(insert.get(), 1, name.toUtf8());
            sqlite3_bind_int64(insert.get(), 2, QDateTime::currentMSecsSinceEpoch());
            return step_done(insert, failure);
        },
        error);
    if (!made)
        return std::nullopt;
    std::optional<SweepInfo> sweep = sweep_named(name, error);
    if (!sweep && error.isEmpty())
        error = QStringLiteral("存档中找不到扫描“%1”").arg(name);
    return sweep;
}

std::optional<int> Archive::add_sweep_stations(qint64 sweep_id, const QStringList& stations, QString& error)
{
    start_deadline(kOperationLimit);
    int added = 0;
    const bool done = in_transaction(
        [&](QString& failure) {
            Statement last =
                prepare("SELECT coalesce(max(position), 0) FROM sweep_stations WHERE sweep_id = ?1", failure);
            Statement insert = prepare("INSERT OR IGNORE INTO sweep_stations(sweep_id, position, station, state,"
                                       " last_error, attempts) VALUES(?1, ?2, ?3, 0, '', 0)",
                                       failure);
            if (!last || !insert)
                return false;
            sqlite3_bind_int64(last.get(), 1, sweep_id);
            if (sqlite3_step(last.get()) != SQLITE_ROW) {
                failure = describe(db_.get(), sqlite3_errcode(db_.get()));
                return false;
            }
            qint64 position = sqlite3_column_int64(last.get(), 0);
            sqlite3_bind_int64(insert.get(), 1, sweep_id);
            for (const QString& station : stations) {
                sqlite3_reset(insert.get());
                sqlite3_bind_int64(insert.get(), 2, position + 1);
                bind_text(insert.get(), 3, station.toUtf8());
                if (!step_done(insert, failure))
                    return false;
                if (sqlite3_changes(db_.get()) > 0) {
                    ++position;
                    ++added;
                }
            }
            return true;
        },
        error);
    return done ? std::optional(added) : std::nullopt;
}

std::vector<SweepStation> Archive::sweep_stations(qint64 sweep_id, QString& error)
{
    start_deadline(kOperationLimit);
    std::vector<SweepStation> found;
    Statement select = prepare("SELECT station, state, read_id, last_error, attempts FROM sweep_stations"
                               " WHERE sweep_id = ?1 ORDER BY position",
                               error);
    if (!select)
        return found;
    sqlite3_bind_int64(select.get(), 1, sweep_id);
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(select.get())) == SQLITE_ROW) {
        const int state = sqlite3_column_int(select.get(), 1);
        found.push_back({text_column(select.get(), 0),
                         state == 1   ? SweepState::Done
                         : state == 2 ? SweepState::Failed
                                      : SweepState::Pending,
                         sqlite3_column_int64(select.get(), 2), text_column(select.get(), 3),
                         sqlite3_column_int(select.get(), 4)});
    }
    if (code != SQLITE_DONE)
        error = describe(db_.get(), code);
    return found;
}

bool Archive::store_in_sweep(qint64 sweep_id, const ReadToStore& read, QString& error)
{
    start_deadline(kOperationLimit);
    return in_transaction(
        [&](QString& failure) {
            qint64 read_id = 0;
            if (!store_in_transaction(read, read_id, failure))
                return false;
            Statement mark = prepare("UPDATE sweep_stations SET state = 1, read_id = ?3, last_error = ''"
                                     " WHERE sweep_id = ?1 AND station = ?2",
                                     failure);
            if (!mark)
                return false;
            sqlite3_bind_int64(mark.get(), 1, sweep_id);
            bind_text(mark.get(), 2, read.station.toUtf8());
            sqlite3_bind_int64(mark.get(), 3, read_id);
            if (!step_done(mark, failure))
                return false;
            if (sqlite3_changes(db_.get()) != 1) {
                failure = QStringLiteral("扫描中没有车站%1").arg(read.station);
                return false;
            }
            // A finished sweep that reads again is unfinished until that run ends, and only then: a run that reads
            // nothing leaves its end as it was.
            Statement reopen = prepare("UPDATE sweeps SET finished_at = NULL WHERE id = ?1", failure);
            if (!reopen)
                return false;
            sqlite3_bind_int64(reopen.get(), 1, sweep_id);
            return step_done(reopen, failure);
        },
        error);
}

bool Archive::mark_sweep_failed(qint64 sweep_id, const QString& station, const QString& reason, QString& error)
{
    start_deadline(kOperationLimit);
    // A station once read stays read: a later failure of it in the same sweep tells nothing new.
    Statement mark = prepare("UPDATE sweep_stations SET state = 2, last_error = ?3, attempts = attempts + 1"
                             " WHERE sweep_id = ?1 AND station = ?2 AND state <> 1",
                             error);
    if (!mark)
        return false;
    sqlite3_bind_int64(mark.get(), 1, sweep_id);
    bind_text(mark.get(), 2, station.toUtf8());
    bind_text(mark.get(), 3, reason.toUtf8());
    return step_done(mark, error);
}

bool Archive::delete_sweep(qint64 sweep_id, QString& error)
{
    start_deadline(kOperationLimit);
    return in_transaction(
        [&](QString& failure) {
            for (const char* sql :
                 {"DELETE FROM sweep_stations WHERE sweep_id = ?1", "DELETE FROM sweeps WHERE id = ?1"}) {
                Statement remove = prepare(sql, failure);
                if (!remove)
                    return false;
                sqlite3_bind_int64(remove.get(), 1, sweep_id);
                if (!step_done(remove, failure))
                    return false;
            }
            return true;
        },
        error);
}

bool Archive::set_sweep_finished(qint64 sweep_id, bool finished, QString& error)
{
    start_deadline(kOperationLimit);
    Statement mark = prepare("UPDATE sweeps SET finished_at = ?2 WHERE id = ?1", error);
    if (!mark)
        return false;
    sqlite3_bind_int64(mark.get(), 1, sweep_id);
    if (finished)
        sqlite3_bind_int64(mark.get(), 2, QDateTime::currentMSecsSinceEpoch());
    else
        sqlite3_bind_null(mark.get(), 2);
    return step_done(mark, error);
}

std::vector<StationCall> Archive::call_rows(Statement select, std::size_t expected, QString& error)
{
    std::vector<StationCall> calls;
    // Growing a vector of half a million calls would move each of them a few times over. The count comes from the
    // file, so it is believed only up to a size a real network reaches.
    constexpr std::size_t kMostCallsReserved = 4'000'000;
    calls.reserve(std::min(expected, kMostCallsReserved));
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(select.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = select.get();
        calls.push_back({string_column(row, 0),
                         {string_column(row, 1), string_column(row, 2), string_column(row, 3), string_column(row, 4),
                          string_column(row, 5), string_column(row, 6)}});
    }
    if (code != SQLITE_DONE)
        error = describe(db_.get(), code);
    return calls;
}

std::vector<StationCall> Archive::sweep_calls(qint64 sweep_id, const std::string& train_no, QString& error)
{
    start_deadline(kOperationLimit);
    // Two statements, so that each is planned from the side that narrows it: the train's index, or the sweep. SQLite
    // keeps a CROSS JOIN's order; left to itself it walked every station of a large sweep for one train's calls.
    const QByteArray sql =
        QByteArray(kCallColumns) +
        (train_no.empty()
             ? "FROM sweep_stations t JOIN calls c ON c.read_id = t.read_id"
               " WHERE t.sweep_id = ?1 AND t.state = 1 ORDER BY t.position, c.position"
             : "FROM calls c CROSS JOIN sweep_stations t ON t.read_id = c.read_id"
               " WHERE c.train_no = ?2 AND t.sweep_id = ?1 AND t.state = 1 ORDER BY t.position, c.position");
    Statement select = prepare(sql.constData(), error);
    if (!select)
        return {};
    sqlite3_bind_int64(select.get(), 1, sweep_id);
    if (!train_no.empty())
        bind_text(select.get(), 2, QByteArray::fromStdString(train_no));
    std::size_t expected = 0;
    if (train_no.empty()) {
        // Each stored read's count of trains, known without reading its calls.
        Statement count = prepare("SELECT sum(r.total) FROM sweep_stations t JOIN reads r ON r.id = t.read_id"
                                  " WHERE t.sweep_id = ?1 AND t.state = 1",
                                  error);
        if (!count)
            return {};
        sqlite3_bind_int64(count.get(), 1, sweep_id);
        if (sqlite3_step(count.get()) == SQLITE_ROW)
            expected = static_cast<std::size_t>(std::max<sqlite3_int64>(0, sqlite3_column_int64(count.get(), 0)));
    }
    return call_rows(std::move(select), expected, error);
}

std::vector<StationCall> Archive::latest_calls(const std::string& train_no, QString& error)
{
    start_deadline(kOperationLimit);
    const QByteArray latest = " t.id = (SELECT max(id) FROM reads WHERE station = t.station)";
    const QByteArray sql =
        QByteArray(kCallColumns) +
        (train_no.empty() ? "FROM reads t JOIN calls c ON c.read_id = t.id WHERE" + latest
                          : "FROM calls c JOIN reads t ON t.id = c.read_id WHERE c.train_no = ?1 AND" + latest) +
        " ORDER BY t.id, c.position";
    Statement select = prepare(sql.constData(), error);
    if (!select)
        return {};
    if (!train_no.empty())
        bind_text(select.get(), 1, QByteArray::fromStdString(train_no));
    return call_rows(std::move(select), 0, error);
}

} // namespace ostrel
