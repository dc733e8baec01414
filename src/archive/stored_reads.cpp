// SPDX-License-Identifier: MIT
#include "archive/stored_reads.h"

#include "archive/archive_calls.h"
#include "archive/packed_records.h"
#include "archive/sql_values.h"
#include "model/text_order.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <algorithm>
#include <limits>
#include <set>
#include <sqlite3.h>

namespace ostrel {

using namespace sql_values;

namespace {

// zlib's fastest level: a timetable's rows repeat so much that the default level saves little space and costs most
// of the time a large station's read takes to store.
constexpr int kCompression = 1;

// Column positions are a contract: read_row() reads these as 0 to 10, and read() appends three
// more that it takes as 11 to 13. A column added here shifts both. The FROM clause is left to each
// query.
const char kReadColumns[] =
    "SELECT id, station, read_at, last_seen_at, times_seen, address, version, total, starting, ending, passing";

QString damaged_read(qint64 id)
{
    return QStringLiteral("存档中编号为%1的读取已损坏").arg(id);
}

// Needs a statement standing on a row whose first eleven columns are kReadColumns; further columns
// are ignored, so the listing and the full read share it.
StoredRead read_row(sqlite3_stmt* statement)
{
    StoredRead read;
    read.id = sqlite3_column_int64(statement, 0);
    read.station = text_column(statement, 1);
    read.read_at = time_column(statement, 2);
    read.last_seen_at = time_column(statement, 3);
    read.times_seen = sqlite3_column_int(statement, 4);
    read.address = text_column(statement, 5);
    read.version = text_column(statement, 6);
    const auto count = [statement](int column) {
        // A negative count in the file is taken as 0 before the cast: -1 turned unsigned would be
        // an enormous number of trains.
        return static_cast<std::size_t>(std::max<sqlite3_int64>(0, sqlite3_column_int64(statement, column)));
    };
    // Total, starting, ending, passing: the order in kReadColumns and the order in which
    // insert_read() binds them.
    read.counts = {count(7), count(8), count(9), count(10)};
    return read;
}

} // namespace

std::optional<std::vector<TrainRecord>> stored_records(const QByteArray& compressed)
{
    // Two checks in turn: the blob must inflate to exactly the size it claims, within
    // kMaxValueBytes, and the result must then split into whole records.
    const std::optional<QByteArray> packed = uncompress_at_most(compressed, kMaxValueBytes);
    return packed ? unpack_records(*packed) : std::nullopt;
}

QByteArray compress_page(const QByteArray& page_utf8)
{
    return qCompress(page_utf8, kCompression);
}

// Compares sorted copies, so a repeated train counts as often as it occurs: A, A, B and A, B, B
// have equal sizes but differ.
bool same_trains(const std::vector<TrainRecord>& a, const std::vector<TrainRecord>& b)
{
    if (a.size() != b.size())
        return false;
    const auto sorted = [](const std::vector<TrainRecord>& records) {
        // Rows of views, not of strings: sorting moves the views about and leaves both callers'
        // lists in their order.
        std::vector<std::array<std::string_view, kColumnCount>> rows;
        rows.reserve(records.size());
        for (const TrainRecord& record : records)
            rows.push_back(fields(record));
        // Byte order of UTF-8 is code-point order; any one order serves, as long as both lists take it.
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    return sorted(a) == sorted(b);
}

StoredReads::StoredReads(ArchiveConnection& db, ArchiveCalls& calls) : db_(db), calls_(calls) {}

bool StoredReads::store(const ReadToStore& read, QString& error)
{
    db_.start_deadline(kOperationLimit);
    qint64 read_id = 0;
    return db_.in_transaction([&](QString& failure) { return store_in_transaction(read, read_id, failure); }, error);
}

// Compares the read with the station's last stored one, then either adds a sighting to that row or
// inserts a new read with its endpoints and calls. It begins no transaction itself, so a caller
// can put further writes in the same one.
bool StoredReads::store_in_transaction(const ReadToStore& read, qint64& read_id, QString& error)
{
    const QByteArray packed = pack_records(read.records);
    // BLAKE2b, three times as fast here as the SHA-256 of earlier versions; a read hashed with that fails only the
    // first test below, and its trains are compared then.
    const QByteArray hash = QCryptographicHash::hash(packed, QCryptographicHash::Blake2b_256);
    // Only the newest row counts. A timetable that goes from A to B and back to A is stored three
    // times, so the history shows the return.
    Statement last = db_.prepare(
        "SELECT id, records_hash, read_at, sightings, total FROM reads WHERE station = ?1 ORDER BY id DESC LIMIT 1",
        error);
    if (!last)
        return false;
    bind_text(last.get(), 1, read.station.toUtf8());
    const int found = sqlite3_step(last.get());
    // Tests go from cheap to costly: the hash, then the number of trains, and only then the stored
    // list itself. It reads the current row of `last`, so it may run only after SQLITE_ROW and
    // before that statement is reset.
    const auto unchanged = [&] {
        if (blob_column(last.get(), 1) == hash)
            return true;
        // The same trains in another order are no new timetable either.
        if (sqlite3_column_int64(last.get(), 4) != static_cast<sqlite3_int64>(read.records.size()))
            return false;
        return stored_list_has_trains(sqlite3_column_int64(last.get(), 0), packed);
    };
    if (found == SQLITE_ROW && unchanged()) {
        // Everything wanted from the row is taken before `last` is let go, since its columns
        // cannot be read afterwards.
        const qint64 id = sqlite3_column_int64(last.get(), 0);
        read_id = id;
        const qint64 first_read = sqlite3_column_int64(last.get(), 2);
        const QByteArray sightings = blob_column(last.get(), 3);
        last.reset();
        return add_sighting(id, first_read, sightings, read.read_at.toMSecsSinceEpoch(), error);
    }
    // SQLITE_DONE is no failure here: the station has no stored read yet, and this one becomes its
    // first.
    if (found != SQLITE_ROW && found != SQLITE_DONE) {
        error = describe(db_.handle(), found);
        return false;
    }
    last.reset();
    // The order matters: insert_read() sets the `read_id` that add_calls() files the calls under.
    // The chain stops at the first failure, whose `error` is the one reported.
    return insert_read(read, packed, hash, read_id, error) && add_endpoints(read.records, error) &&
           calls_.add_calls(read_id, read.records, error);
}

// Appends one 4-byte little-endian number to the row's sightings: whole seconds since the first
// read. With first_read 1,000,000 and when 1,090,500 (milliseconds) the offset is 90, stored as 5A
// 00 00 00. read() turns it back into a time.
bool StoredReads::add_sighting(qint64 id, qint64 first_read, QByteArray sightings, qint64 when, QString& error)
{
    const qint64 seconds_after = (when - first_read) / 1000;
    // A read timed before the first one becomes offset 0, and one too far ahead for 32 bits stays
    // at the largest value, instead of wrapping to a wrong time.
    const auto offset = qToLittleEndian(static_cast<quint32>(std::clamp<qint64>(seconds_after, 0, 0xffffffff)));
    sightings.append(reinterpret_cast<const char*>(&offset), sizeof offset);
    // max() keeps last_seen_at from moving back when a read with an older time is stored later;
    // the sighting is counted all the same.
    return db_.run(
        "UPDATE reads SET last_seen_at = max(last_seen_at, ?2), times_seen = times_seen + 1, sightings = ?3"
        " WHERE id = ?1",
        [&](sqlite3_stmt* update) {
            sqlite3_bind_int64(update, 1, id);
            sqlite3_bind_int64(update, 2, when);
            bind_blob(update, 3, sightings);
        },
        error);
}

// Writes two rows under one id: the summary the history lists goes to `reads`, the compressed
// blobs to `read_data`, so that listing need not touch the blobs.
bool StoredReads::insert_read(const ReadToStore& read, const QByteArray& packed, const QByteArray& hash,
                              qint64& read_id, QString& error)
{
    // ?2 serves both times, as a new read was first and last seen at once. It starts with
    // times_seen 1 and no sightings: the blob holds only the later ones, so after two more reads
    // it has 8 bytes and times_seen is 3.
    Statement insert = db_.prepare("INSERT INTO reads(station, read_at, last_seen_at, times_seen, sightings, address,"
                                   " version, total, starting, ending, passing, records_hash)"
                                   " VALUES(?1, ?2, ?2, 1, x'', ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                                   error);
    Statement data = db_.prepare("INSERT INTO read_data(read_id, records, page) VALUES(?1, ?2, ?3)", error);
    if (!insert || !data)
        return false;
    const TrainCounts counts = count_trains(read.records);
    bind_text(insert.get(), 1, read.station.toUtf8());
    sqlite3_bind_int64(insert.get(), 2, read.read_at.toMSecsSinceEpoch());
    bind_text(insert.get(), 3, read.address.toUtf8());
    bind_text(insert.get(), 4, QByteArrayLiteral(OSTREL_VERSION));
    // Fills ?5 to ?8 in the order the INSERT names the counts; the hash follows as ?9.
    int index = 5;
    for (std::size_t count : {counts.total, counts.starting, counts.ending, counts.passing})
        sqlite3_bind_int64(insert.get(), index++, static_cast<sqlite3_int64>(count));
    bind_blob(insert.get(), 9, hash);
    if (!db_.step_done(insert, error))
        return false;
    // Taken straight after the insert, because the next insert on this connection would replace
    // it.
    read_id = sqlite3_last_insert_rowid(db_.handle());
    sqlite3_bind_int64(data.get(), 1, read_id);
    // The same bytes that were hashed. qCompress puts their size in front, which
    // stored_list_has_trains() checks before it inflates anything.
    bind_blob(data.get(), 2, qCompress(packed, kCompression));
    bind_blob(data.get(), 3, read.compressed_page.isEmpty() ? compress_page(read.page_utf8) : read.compressed_page);
    return db_.step_done(data, error);
}

bool StoredReads::add_endpoints(const std::vector<TrainRecord>& records, QString& error)
{
    // A large station's trains share many endpoints; the set leaves one insert per distinct name.
    std::set<std::string> names;
    for (const TrainRecord& record : records) {
        names.insert(record.start_station);
        names.insert(record.end_station);
    }
    // A record with no start or end station must not put a nameless station into known_stations().
    names.erase(std::string());
    Statement endpoint = db_.prepare("INSERT OR IGNORE INTO endpoints(name) VALUES(?1)", error);
    if (!endpoint)
        return false;
    for (const std::string& name : names) {
        // SQLite refuses to bind to a statement that has been stepped and not reset, so this comes
        // before each bind.
        sqlite3_reset(endpoint.get());
        bind_text(endpoint.get(), 1, QByteArray::fromStdString(name));
        if (!db_.step_done(endpoint, error))
            return false;
    }
    return true;
}

// An empty `station` makes the first condition true for every row. That relies on bind_text()
// binding it as an empty string: as NULL, neither comparison would be true and nothing would be
// listed.
std::vector<StoredRead> StoredReads::reads(const QString& station, QString& error)
{
    db_.start_deadline(kOperationLimit);
    const QByteArray sql =
        QByteArray(kReadColumns) + " FROM reads WHERE ?1 = '' OR station = ?1 ORDER BY last_seen_at DESC, id DESC";
    Statement select = db_.prepare(sql.constData(), error);
    if (!select)
        return {};
    bind_text(select.get(), 1, station.toUtf8());
    return db_.all_rows(select, read_row, error);
}

std::optional<ArchivedRead> StoredReads::read(qint64 id, QString& error)
{
    db_.start_deadline(kOperationLimit);
    const QByteArray sql =
        QByteArray(kReadColumns) + ", records, page, sightings FROM reads JOIN read_data ON read_id = id WHERE id = ?1";
    const Statement select = row_of_read(sql.constData(), id, error);
    if (!select)
        return std::nullopt;
    std::optional<std::vector<TrainRecord>> records = stored_records(blob_column(select.get(), 11));
    const std::optional<QByteArray> page = uncompress_at_most(blob_column(select.get(), 12), kMaxValueBytes);
    // Either blob being unreadable fails the whole read; a list is not given back without its
    // page, nor a page without its list.
    if (!records || !page) {
        error = damaged_read(id);
        return std::nullopt;
    }
    ArchivedRead archived{read_row(select.get()), std::move(*records), *page, {}};
    const QByteArray sightings = blob_column(select.get(), 13);
    // Walks the offsets add_sighting() wrote, each counted from read_at. A tail shorter than 4
    // bytes is passed over: 10 bytes give two times.
    for (qsizetype at = 0; at + 4 <= sightings.size(); at += 4) {
        const qint64 seconds = qFromLittleEndian<quint32>(sightings.constData() + at);
        archived.seen_again_at.push_back(archived.read.read_at.addSecs(seconds));
    }
    return archived;
}

// The statement comes back already stepped onto its row, so callers read its columns at once;
// another step would move past the row.
StoredReads::Statement StoredReads::row_of_read(const char* sql, qint64 id, QString& error)
{
    Statement select = db_.prepare(sql, error);
    if (!select)
        return select;
    sqlite3_bind_int64(select.get(), 1, id);
    const int code = sqlite3_step(select.get());
    if (code == SQLITE_ROW)
        return select;
    error = code == SQLITE_DONE ? QStringLiteral("存档中没有编号为%1的读取").arg(id) : describe(db_.handle(), code);
    return Statement(nullptr);
}

std::optional<QByteArray> StoredReads::records_blob(qint64 id, QString& error)
{
    const Statement select = row_of_read("SELECT records FROM read_data WHERE read_id = ?1", id, error);
    if (!select)
        return std::nullopt;
    return blob_column(select.get(), 0);
}

bool StoredReads::stored_list_has_trains(qint64 id, const QByteArray& packed)
{
    // The error is dropped on purpose of the result: an old list that cannot be read counts as
    // different, so the new read is stored in full instead of failing.
    QString ignored;
    const std::optional<QByteArray> compressed = records_blob(id, ignored);
    // The list's size comes first in the blob: one of another size cannot hold the same trains, and is not inflated.
    if (!compressed || claimed_size(*compressed) != quint32(packed.size()))
        return false;
    const std::optional<QByteArray> stored = uncompress_at_most(*compressed, kMaxValueBytes);
    return stored && same_packed_trains(*stored, packed);
}

// Tells the two failures apart: records_blob() reports a missing read, and a blob that does not
// unpack is reported here as damaged.
std::optional<std::vector<TrainRecord>> StoredReads::records_of(qint64 id, QString& error)
{
    const std::optional<QByteArray> compressed = records_blob(id, error);
    if (!compressed)
        return std::nullopt;
    std::optional<std::vector<TrainRecord>> records = stored_records(*compressed);
    if (!records)
        error = damaged_read(id);
    return records;
}

// Collects the ids first, then unpacks lists one at a time from the newest and stops at the first
// that differs, so a long history is seldom inflated whole. With reads 4, 7 and 9 and `before_id`
// 9, it tries 7, then 4.
EarlierRead StoredReads::latest_differing_read(const QString& station, const std::vector<TrainRecord>& records,
                                               qint64 before_id, QString& error)
{
    db_.start_deadline(kOperationLimit);
    EarlierRead earlier;
    Statement select =
        db_.prepare("SELECT id FROM reads WHERE station = ?1 AND (?2 = 0 OR id < ?2) ORDER BY id DESC", error);
    if (!select)
        return earlier;
    bind_text(select.get(), 1, station.toUtf8());
    sqlite3_bind_int64(select.get(), 2, before_id);
    std::vector<qint64> ids;
    const bool listed = db_.each_row(
        select,
        [&](sqlite3_stmt* row) {
            ids.push_back(sqlite3_column_int64(row, 0));
            return true;
        },
        error);
    if (!listed)
        return earlier;
    select.reset();
    // Set before the comparisons, so it holds even when no stored list differs or one cannot be
    // read.
    earlier.station_stored = !ids.empty();
    for (const qint64 id : ids) {
        // A list that cannot be read ends the search with `error` set; skipping it would present
        // an older read as the latest that differs.
        const std::optional<std::vector<TrainRecord>> stored = records_of(id, error);
        if (!stored)
            return earlier;
        if (!same_trains(*stored, records)) {
            // Only the read that differs is loaded in full, with its page and sightings.
            earlier.differing = read(id, error);
            return earlier;
        }
    }
    return earlier;
}

std::vector<KnownStation> StoredReads::known_stations(QString& error)
{
    db_.start_deadline(kOperationLimit);
    std::vector<KnownStation> stations;
    Statement read_ones =
        db_.prepare("SELECT station, max(last_seen_at), sum(times_seen) FROM reads GROUP BY station", error);
    // Leaves out names that have reads of their own, so a station both read and met as an endpoint
    // appears once, with its time and count.
    Statement endpoints =
        db_.prepare("SELECT name FROM endpoints WHERE name NOT IN (SELECT station FROM reads)", error);
    if (!read_ones || !endpoints)
        return stations;
    const auto read_one = [&](sqlite3_stmt* row) {
        stations.push_back(
            {text_column(row, 0), time_column(row, 1),
             static_cast<int>(std::min<sqlite3_int64>(sqlite3_column_int64(row, 2), std::numeric_limits<int>::max()))});
        return true;
    };
    const auto endpoint = [&](sqlite3_stmt* row) {
        stations.push_back({text_column(row, 0), QDateTime(), 0});
        return true;
    };
    // Endpoints are fetched only if the first query succeeded, so a later failure cannot overwrite
    // its `error`. Stations gathered before a failure are still returned, and the caller tells by
    // `error`.
    if (db_.each_row(read_ones, read_one, error))
        db_.each_row(endpoints, endpoint, error);
    // The two queries come one after the other and neither asks SQLite for an order, so the joined
    // list is sorted here.
    std::sort(stations.begin(), stations.end(), [](const KnownStation& a, const KnownStation& b) {
        return compare_code_points(QStringView(a.name), QStringView(b.name)) < 0;
    });
    return stations;
}

} // namespace ostrel
