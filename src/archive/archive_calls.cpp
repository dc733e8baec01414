// SPDX-License-Identifier: MIT
#include "archive/archive_calls.h"

#include "archive/sql_values.h"
#include "archive/stored_reads.h"

#include <algorithm>
#include <sqlite3.h>

namespace ostrel {

using namespace sql_values;

namespace {

std::string string_column(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

const char kCallColumns[] = "SELECT t.station, c.train_no, c.train_type, c.start_station, c.end_station, c.arrival,"
                            " c.departure ";

} // namespace

ArchiveCalls::ArchiveCalls(ArchiveConnection& db) : db_(db) {}

bool ArchiveCalls::add_calls(qint64 read_id, const std::vector<TrainRecord>& records, QString& error)
{
    Statement insert = db_.prepare("INSERT INTO calls(read_id, position, train_no, train_type, start_station,"
                                   " end_station, arrival, departure) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                                   error);
    if (!insert)
        return false;
    sqlite3_bind_int64(insert.get(), 1, read_id);
    for (std::size_t position = 0; position < records.size(); ++position) {
        sqlite3_reset(insert.get());
        sqlite3_bind_int64(insert.get(), 2, static_cast<sqlite3_int64>(position));
        int index = 3;
        for (const std::string_view field : fields(records[position]))
            bind_static_text(insert.get(), index++, field);
        if (!db_.step_done(insert, error))
            return false;
    }
    return true;
}

bool ArchiveCalls::fill_calls(QString& error)
{
    Statement select = db_.prepare("SELECT read_id, records FROM read_data ORDER BY read_id", error);
    if (!select)
        return false;
    return db_.each_row(
        select,
        [&](sqlite3_stmt* row) {
            // A read damaged by hand keeps its place in the history; it only has no calls.
            const std::optional<std::vector<TrainRecord>> records = stored_records(blob_column(row, 1));
            return !records || add_calls(sqlite3_column_int64(row, 0), *records, error);
        },
        error);
}

std::vector<StationCall> ArchiveCalls::call_rows(Statement select, std::size_t expected, QString& error)
{
    std::vector<StationCall> calls;
    // Growing a vector of half a million calls would move each of them a few times over. The count comes from the
    // file, so it is believed only up to a size a real network reaches.
    constexpr std::size_t kMostCallsReserved = 4'000'000;
    calls.reserve(std::min(expected, kMostCallsReserved));
    db_.each_row(
        select,
        [&](sqlite3_stmt* row) {
            calls.push_back({string_column(row, 0),
                             {string_column(row, 1), string_column(row, 2), string_column(row, 3),
                              string_column(row, 4), string_column(row, 5), string_column(row, 6)}});
            return true;
        },
        error);
    return calls;
}

std::vector<StationCall> ArchiveCalls::sweep_calls(qint64 sweep_id, const std::string& train_no, QString& error)
{
    db_.start_deadline(kOperationLimit);
    // Two statements, so that each is planned from the side that narrows it: the train's index, or the sweep. SQLite
    // keeps a CROSS JOIN's order; left to itself it walked every station of a large sweep for one train's calls.
    const QByteArray sql =
        QByteArray(kCallColumns) +
        (train_no.empty()
             ? "FROM sweep_stations t JOIN calls c ON c.read_id = t.read_id"
               " WHERE t.sweep_id = ?1 AND t.state = 1 ORDER BY t.position, c.position"
             : "FROM calls c CROSS JOIN sweep_stations t ON t.read_id = c.read_id"
               " WHERE c.train_no = ?2 AND t.sweep_id = ?1 AND t.state = 1 ORDER BY t.position, c.position");
    Statement select = db_.prepare(sql.constData(), error);
    if (!select)
        return {};
    sqlite3_bind_int64(select.get(), 1, sweep_id);
    if (!train_no.empty())
        bind_text(select.get(), 2, QByteArray::fromStdString(train_no));
    std::size_t expected = 0;
    if (train_no.empty()) {
        // Each stored read's count of trains, known without reading its calls.
        Statement count = db_.prepare("SELECT sum(r.total) FROM sweep_stations t JOIN reads r ON r.id = t.read_id"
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

std::vector<StationCall> ArchiveCalls::latest_calls(const std::string& train_no, QString& error)
{
    db_.start_deadline(kOperationLimit);
    const QByteArray latest = " t.id = (SELECT max(id) FROM reads WHERE station = t.station)";
    const QByteArray sql =
        QByteArray(kCallColumns) +
        (train_no.empty() ? "FROM reads t JOIN calls c ON c.read_id = t.id WHERE" + latest
                          : "FROM calls c JOIN reads t ON t.id = c.read_id WHERE c.train_no = ?1 AND" + latest) +
        " ORDER BY t.id, c.position";
    Statement select = db_.prepare(sql.constData(), error);
    if (!select)
        return {};
    if (!train_no.empty())
        bind_text(select.get(), 1, QByteArray::fromStdString(train_no));
    return call_rows(std::move(select), 0, error);
}

} // namespace ostrel
