// SPDX-License-Identifier: MIT
#include "archive/archive.h"

#include "archive/packed_records.h"
#include "archive/sql_values.h"
#include "model/text_order.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QtEndian>
#include <algorithm>
#include <limits>
#include <set>
#include <sqlite3.h>

namespace ostrel {

using namespace sql_values;

namespace {

// "Ostr" in the file's header, so a copied or renamed archive is still known as one, and any other SQLite file
// is not taken for one.
constexpr quint32 kApplicationId = 0x4F737472;
constexpr int kBusyTimeoutMs = 4000;
// Upgrading an older archive unpacks every read it holds, once.
constexpr std::chrono::minutes kMigrationLimit{5};
constexpr std::chrono::milliseconds kOpeningWait = kMigrationLimit;
// Far above any station's page (the fetcher caps bodies at a few MiB) and its records.
constexpr int kMaxValueBytes = 64 * 1024 * 1024;
// zlib's fastest level: a timetable's rows repeat so much that the default level saves little space and costs most
// of the time a large station's read takes to store.
constexpr int kCompression = 1;

const char* const kSchemaVersion1[] = {
    // Small rows, so the history lists fast and a sighting rewrites little.
    "CREATE TABLE reads("
    " id INTEGER PRIMARY KEY,"
    " station TEXT NOT NULL,"
    " read_at INTEGER NOT NULL,"      // ms since the epoch, UTC
    " last_seen_at INTEGER NOT NULL," // the last time the same records were read
    " times_seen INTEGER NOT NULL,"
    " sightings BLOB NOT NULL," // each later read of the same records: 4 bytes, seconds after read_at
    " address TEXT NOT NULL,"
    " version TEXT NOT NULL,"
    " total INTEGER NOT NULL, starting INTEGER NOT NULL, ending INTEGER NOT NULL, passing INTEGER NOT NULL,"
    " records_hash BLOB NOT NULL)",
    "CREATE INDEX reads_by_station ON reads(station, id)",
    "CREATE INDEX reads_by_time ON reads(last_seen_at, id)",
    "CREATE TABLE read_data("
    " read_id INTEGER PRIMARY KEY,"
    " records BLOB NOT NULL," // packed_records.h, compressed
    " page BLOB NOT NULL)",   // the page's UTF-8, compressed
    // Start and end stations of every stored read, for the station index.
    "CREATE TABLE endpoints(name TEXT PRIMARY KEY) WITHOUT ROWID",
};

const char* const kSchemaVersion2[] = {
    // Each stored read's records as rows, so one train's calls across the network come back through an index
    // instead of by unpacking every read. Filled once per new read; an unchanged read is only sighted.
    "CREATE TABLE calls("
    " read_id INTEGER NOT NULL,"
    " position INTEGER NOT NULL," // in the read's list
    " train_no TEXT NOT NULL, train_type TEXT NOT NULL, start_station TEXT NOT NULL, end_station TEXT NOT NULL,"
    " arrival TEXT NOT NULL, departure TEXT NOT NULL,"
    " PRIMARY KEY(read_id, position)) WITHOUT ROWID",
    "CREATE INDEX calls_by_train ON calls(train_no)",
    "CREATE TABLE sweeps("
    " id INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL UNIQUE,"
    " started_at INTEGER NOT NULL," // ms since the epoch, UTC
    " finished_at INTEGER)",        // NULL while unfinished
    "CREATE TABLE sweep_stations("
    " sweep_id INTEGER NOT NULL,"
    " position INTEGER NOT NULL," // the order added: breadth first when stations are discovered
    " station TEXT NOT NULL,"
    " state INTEGER NOT NULL," // SweepState
    " read_id INTEGER,"        // done: the stored read
    " last_error TEXT NOT NULL,"
    " attempts INTEGER NOT NULL,"
    " PRIMARY KEY(sweep_id, position)) WITHOUT ROWID",
    "CREATE UNIQUE INDEX sweep_stations_by_name ON sweep_stations(sweep_id, station)",
    "CREATE INDEX sweep_stations_by_read ON sweep_stations(read_id)",
};

// Reading every column the program uses proves the tables have the shape it expects.
const char* const kShapeProbes[] = {
    ("SELECT id, station, read_at, last_seen_at, times_seen, sightings, address, version, total, starting, ending,"
     " passing, records_hash FROM reads LIMIT 0"),
    "SELECT read_id, records, page FROM read_data LIMIT 0",
    "SELECT name FROM endpoints LIMIT 0",
    ("SELECT read_id, position, train_no, train_type, start_station, end_station, arrival, departure FROM calls"
     " LIMIT 0"),
    "SELECT id, name, started_at, finished_at FROM sweeps LIMIT 0",
    "SELECT sweep_id, position, station, state, read_id, last_error, attempts FROM sweep_stations LIMIT 0",
};

// Opening checks the tables the history lists and every store rewrites, not the stored pages and lists that make up
// nearly all of a large file: a whole check reads every page, some 3 s for 1 GB. A damaged stored read is told
// when it is read.
const char* const kChecksAtOpen[] = {"PRAGMA quick_check(reads)", "PRAGMA quick_check(endpoints)",
                                     "PRAGMA quick_check(sweeps)", "PRAGMA quick_check(sweep_stations)"};

const char kReadColumns[] =
    "SELECT id, station, read_at, last_seen_at, times_seen, address, version, total, starting, ending, passing";

// Nothing when the blob is not a whole list, as from a file edited by hand.
std::optional<std::vector<TrainRecord>> stored_records(const QByteArray& compressed)
{
    const std::optional<QByteArray> packed = uncompress_at_most(compressed, kMaxValueBytes);
    return packed ? unpack_records(*packed) : std::nullopt;
}

QString damaged_read(qint64 id)
{
    return QStringLiteral("存档中编号为%1的读取已损坏").arg(id);
}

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
        return static_cast<std::size_t>(std::max<sqlite3_int64>(0, sqlite3_column_int64(statement, column)));
    };
    read.counts = {count(7), count(8), count(9), count(10)};
    return read;
}

enum class FileKind { Missing, Ostrel, Other };

// From the header's own bytes, before SQLite reads anything: whether the file is free to be made an archive, is
// one, or belongs to someone else.
FileKind file_kind(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return FileKind::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return FileKind::Other;
    // Judged from this one read: another process may write the file's first page between a read and a look at its
    // size, and a file that is empty when read is one being made.
    const QByteArray header = file.read(100);
    if (header.isEmpty())
        return FileKind::Missing;
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return FileKind::Other;
    return qFromBigEndian<quint32>(header.constData() + 68) == kApplicationId ? FileKind::Ostrel : FileKind::Other;
}

// Closing any descriptor of a file lets go of every POSIX lock this process holds on it, SQLite's own included, and
// another process may then take the file for its last user: the header of a file an Archive of this process holds
// open is not read again, since that Archive has already found it to be one.
QMutex& held_mutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, int>& held_files()
{
    static QHash<QString, int> held;
    return held;
}

bool held_here(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    QMutexLocker locked(&held_mutex());
    return !canonical.isEmpty() && held_files().contains(canonical);
}

int on_progress(void* deadline)
{
    return std::chrono::steady_clock::now() > *static_cast<std::chrono::steady_clock::time_point*>(deadline) ? 1 : 0;
}

// Settings that hold whatever the file holds: no schema object may run code or reach outside the file, and no
// value may be large enough to exhaust memory.
void harden(sqlite3* db, std::chrono::steady_clock::time_point* deadline)
{
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 100000);
    sqlite3_limit(db, SQLITE_LIMIT_COLUMN, 100);
    sqlite3_limit(db, SQLITE_LIMIT_EXPR_DEPTH, 100);
    sqlite3_limit(db, SQLITE_LIMIT_COMPOUND_SELECT, 3);
    sqlite3_limit(db, SQLITE_LIMIT_VDBE_OP, 25000);
    sqlite3_limit(db, SQLITE_LIMIT_FUNCTION_ARG, 8);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 100);
    sqlite3_limit(db, SQLITE_LIMIT_TRIGGER_DEPTH, 1);
    sqlite3_progress_handler(db, 1000, on_progress, deadline);
    sqlite3_exec(db, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr);
    // With the write-ahead log, a crash or power loss can lose the last reads but never corrupt earlier ones.
    sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
}

// Beside the damaged file, never over another: "archive.sqlite.damaged-20261214-090500".
bool move_aside(const QString& path, QString& moved_to)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    moved_to = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(moved_to); ++n)
        moved_to = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(path, moved_to))
        return false;
    // A log or journal left beside it belongs to the damaged file, not to the new one.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString companion = path + QLatin1String(suffix);
        if (QFileInfo::exists(companion))
            QFile::rename(companion, moved_to + QLatin1String(suffix));
    }
    return true;
}

} // namespace

QByteArray compress_page(const QByteArray& page_utf8)
{
    return qCompress(page_utf8, kCompression);
}

void Archive::StatementDeleter::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

void Archive::DatabaseDeleter::operator()(sqlite3* db) const
{
    sqlite3_close(db);
}

Archive::Archive(QString path, Database db)
    : path_(std::move(path)), db_(std::move(db)), held_as_(QFileInfo(path_).canonicalFilePath())
{
    QMutexLocker locked(&held_mutex());
    ++held_files()[held_as_];
}

Archive::~Archive()
{
    db_.reset();
    QMutexLocker locked(&held_mutex());
    if (--held_files()[held_as_] <= 0)
        held_files().remove(held_as_);
}

std::unique_ptr<Archive> Archive::open(const QString& path, QString& notice)
{
    if (path.isEmpty()) {
        notice = QStringLiteral("存档已关闭（OSTREL_ARCHIVE=off）");
        return nullptr;
    }
    const QString shown = QDir::toNativeSeparators(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const FileKind kind = held_here(path) ? FileKind::Ostrel : file_kind(path);
        if (kind == FileKind::Other) {
            notice = QStringLiteral("%1不是Ostrel的存档，未使用也未改动").arg(shown);
            return nullptr;
        }
        if (kind == FileKind::Missing && !QDir().mkpath(QFileInfo(path).absolutePath())) {
            notice =
                QStringLiteral("无法创建存档文件夹%1").arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
            return nullptr;
        }
        sqlite3* raw = nullptr;
        const int code = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        Database db(raw);
        if (code != SQLITE_OK) {
            notice = QStringLiteral("无法打开存档%1：%2").arg(shown, describe(raw, code));
            return nullptr;
        }
        std::unique_ptr<Archive> archive(new Archive(path, std::move(db)));
        harden(archive->db_.get(), &archive->deadline_);
        // Another process making or upgrading the file holds it for as long as that takes: it is waited for, never
        // taken for a file that cannot be used.
        sqlite3_busy_timeout(archive->db_.get(), static_cast<int>(kOpeningWait.count()));
        QString reason;
        const Verdict verdict = archive->check_and_migrate(reason);
        sqlite3_busy_timeout(archive->db_.get(), kBusyTimeoutMs);
        switch (verdict) {
        case Verdict::Usable:
            return archive;
        case Verdict::Refused:
            notice = QStringLiteral("存档%1%2").arg(shown, reason);
            return nullptr;
        case Verdict::Damaged:
            break;
        }
        archive.reset();
        if (!set_aside(path, notice))
            return nullptr;
    }
    return nullptr;
}

bool Archive::set_aside(const QString& path, QString& notice)
{
    QString moved_to;
    if (!move_aside(path, moved_to)) {
        notice = QStringLiteral("存档%1已损坏，且无法改名保留；本次不存档").arg(QDir::toNativeSeparators(path));
        return false;
    }
    notice = QStringLiteral("存档已损坏，已改名保留为%1，新存档已开始").arg(QDir::toNativeSeparators(moved_to));
    return true;
}

std::unique_ptr<Archive> Archive::restart_damaged(std::unique_ptr<Archive> damaged, QString& notice)
{
    const QString path = damaged->path_;
    damaged.reset(); // closed before it is renamed: Windows renames no open file
    if (!set_aside(path, notice))
        return nullptr;
    QString reopened;
    std::unique_ptr<Archive> fresh = open(path, reopened);
    if (!fresh)
        notice = reopened;
    return fresh;
}

Archive::Verdict Archive::check_and_migrate(QString& reason)
{
    start_deadline(kOperationLimit);
    sqlite3* db = db_.get();
    QString error;
    Statement version = prepare("PRAGMA user_version", error);
    Statement application = prepare("PRAGMA application_id", error);
    Statement objects = prepare("SELECT count(*) FROM sqlite_schema", error);
    if (!version || !application || !objects || sqlite3_step(version.get()) != SQLITE_ROW ||
        sqlite3_step(application.get()) != SQLITE_ROW || sqlite3_step(objects.get()) != SQLITE_ROW) {
        reason = error.isEmpty() ? describe(db, sqlite3_errcode(db)) : error;
        return is_damage(sqlite3_errcode(db)) ? Verdict::Damaged : Verdict::Refused;
    }
    // The reads above may have waited for another process making the file; the checks' own time starts now.
    start_deadline(kOperationLimit);
    const int found = sqlite3_column_int(version.get(), 0);
    const bool fresh = sqlite3_column_int64(application.get(), 0) == 0 && sqlite3_column_int(objects.get(), 0) == 0;
    version.reset();
    application.reset();
    objects.reset();
    if (!fresh && found > kSchemaVersion) {
        reason = QStringLiteral("来自更新版本的Ostrel，未使用也未改动");
        return Verdict::Refused;
    }
    if ((fresh || found < kSchemaVersion) && !migrate(fresh ? 0 : found, error)) {
        reason = QStringLiteral("无法建立或升级：%1").arg(error);
        return Verdict::Refused;
    }
    for (const char* probe : kShapeProbes) {
        if (prepare(probe, error))
            continue;
        // A schema that cannot be read for a lock is no damaged one: setting it aside would take it from its writer.
        const int code = sqlite3_errcode(db) & 0xff;
        if (code != SQLITE_BUSY && code != SQLITE_LOCKED)
            return Verdict::Damaged;
        reason = QStringLiteral("无法检查：%1").arg(error);
        return Verdict::Refused;
    }
    if (const Verdict checked = check_small_tables(reason); checked != Verdict::Usable)
        return checked;
    // A write-ahead log: a store costs no wait for the disk, readers never wait for a writer, and a writer killed
    // mid-write leaves only an unfinished tail that the next open ignores. The last connection to close folds it
    // back into the one file, which is then whole to copy.
    exec("PRAGMA journal_mode = WAL", error);
    return Verdict::Usable;
}

Archive::Verdict Archive::check_small_tables(QString& reason)
{
    for (const char* check_sql : kChecksAtOpen) {
        QString error;
        const Statement check = prepare(check_sql, error);
        const int code = check ? sqlite3_step(check.get()) : sqlite3_errcode(db_.get());
        if (code == SQLITE_ROW && text_column(check.get(), 0) != QLatin1String("ok"))
            return Verdict::Damaged;
        if (code != SQLITE_ROW && code != SQLITE_DONE) {
            if (is_damage(code))
                return Verdict::Damaged;
            reason = QStringLiteral("无法检查：%1").arg(describe(db_.get(), code));
            return Verdict::Refused;
        }
    }
    return Verdict::Usable;
}

bool Archive::migrate(int from_version, QString& error)
{
    start_deadline(kMigrationLimit);
    // Another process may be making the same file at this moment: the version is read again under the lock.
    if (!exec("BEGIN IMMEDIATE", error))
        return false;
    const auto fail = [this] {
        QString ignored;
        exec("ROLLBACK", ignored);
        return false;
    };
    Statement version = prepare("PRAGMA user_version", error);
    if (!version || sqlite3_step(version.get()) != SQLITE_ROW)
        return fail();
    const int current = sqlite3_column_int(version.get(), 0);
    version.reset();
    if (current == from_version) {
        // One step per version, in order; version 1 is the first schema.
        const auto run = [&](const auto& statements) {
            return std::all_of(std::begin(statements), std::end(statements),
                               [&](const char* statement) { return exec(statement, error); });
        };
        if (from_version < 1 && !run(kSchemaVersion1))
            return fail();
        // The reads stored before calls were kept get theirs now, so routes see them too.
        if (from_version < 2 && (!run(kSchemaVersion2) || !fill_calls(error)))
            return fail();
        const QByteArray stamp = QByteArrayLiteral("PRAGMA application_id = ") + QByteArray::number(kApplicationId) +
                                 QByteArrayLiteral("; PRAGMA user_version = ") + QByteArray::number(kSchemaVersion);
        if (!exec(stamp.constData(), error))
            return fail();
    }
    return exec("COMMIT", error) || fail();
}

Archive::Statement Archive::prepare(const char* sql, QString& error)
{
    sqlite3_stmt* statement = nullptr;
    const int code = sqlite3_prepare_v2(db_.get(), sql, -1, &statement, nullptr);
    if (code != SQLITE_OK) {
        error = describe(db_.get(), code);
        sqlite3_finalize(statement);
        return Statement(nullptr);
    }
    return Statement(statement);
}

bool Archive::exec(const char* sql, QString& error)
{
    const int code = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        error = describe(db_.get(), code);
    return code == SQLITE_OK;
}

void Archive::start_deadline(std::chrono::milliseconds limit)
{
    deadline_ = std::chrono::steady_clock::now() + limit;
}

bool Archive::store(const ReadToStore& read, QString& error)
{
    start_deadline(kOperationLimit);
    qint64 read_id = 0;
    return in_transaction([&](QString& failure) { return store_in_transaction(read, read_id, failure); }, error);
}

bool Archive::in_transaction(const std::function<bool(QString&)>& work, QString& error)
{
    if (!exec("BEGIN IMMEDIATE", error))
        return false;
    if (work(error) && exec("COMMIT", error))
        return true;
    // The failing statement's code is gone once it is finalised; its text is not.
    damage_met_ = damage_met_ || error == damaged_file_text();
    QString ignored;
    exec("ROLLBACK", ignored);
    return false;
}

bool Archive::step_done(const Statement& statement, QString& error)
{
    const int code = sqlite3_step(statement.get());
    if (code != SQLITE_DONE)
        error = describe(db_.get(), code);
    return code == SQLITE_DONE;
}

bool Archive::store_in_transaction(const ReadToStore& read, qint64& read_id, QString& error)
{
    const QByteArray packed = pack_records(read.records);
    // BLAKE2b, three times as fast here as the SHA-256 of earlier versions; a read hashed with that fails only the
    // first test below, and its trains are compared then.
    const QByteArray hash = QCryptographicHash::hash(packed, QCryptographicHash::Blake2b_256);
    Statement last = prepare(
        "SELECT id, records_hash, read_at, sightings, total FROM reads WHERE station = ?1 ORDER BY id DESC LIMIT 1",
        error);
    if (!last)
        return false;
    bind_text(last.get(), 1, read.station.toUtf8());
    const int found = sqlite3_step(last.get());
    const auto unchanged = [&] {
        if (blob_column(last.get(), 1) == hash)
            return true;
        // The same trains in another order are no new timetable either.
        if (sqlite3_column_int64(last.get(), 4) != static_cast<sqlite3_int64>(read.records.size()))
            return false;
        return stored_list_has_trains(sqlite3_column_int64(last.get(), 0), packed);
    };
    if (found == SQLITE_ROW && unchanged()) {
        const qint64 id = sqlite3_column_int64(last.get(), 0);
        read_id = id;
        const qint64 first_read = sqlite3_column_int64(last.get(), 2);
        const QByteArray sightings = blob_column(last.get(), 3);
        last.reset();
        return add_sighting(id, first_read, sightings, read.read_at.toMSecsSinceEpoch(), error);
    }
    if (found != SQLITE_ROW && found != SQLITE_DONE) {
        error = describe(db_.get(), found);
        return false;
    }
    last.reset();
    return insert_read(read, packed, hash, read_id, error) && add_endpoints(read.records, error) &&
           add_calls(read_id, read.records, error);
}

bool Archive::add_sighting(qint64 id, qint64 first_read, QByteArray sightings, qint64 when, QString& error)
{
    const qint64 seconds_after = (when - first_read) / 1000;
    const auto offset = qToLittleEndian(static_cast<quint32>(std::clamp<qint64>(seconds_after, 0, 0xffffffff)));
    sightings.append(reinterpret_cast<const char*>(&offset), sizeof offset);
    Statement update = prepare("UPDATE reads SET last_seen_at = max(last_seen_at, ?2), times_seen = times_seen + 1,"
                               " sightings = ?3 WHERE id = ?1",
                               error);
    if (!update)
        return false;
    sqlite3_bind_int64(update.get(), 1, id);
    sqlite3_bind_int64(update.get(), 2, when);
    bind_blob(update.get(), 3, sightings);
    return step_done(update, error);
}

bool Archive::insert_read(const ReadToStore& read, const QByteArray& packed, const QByteArray& hash, qint64& read_id,
                          QString& error)
{
    Statement insert = prepare("INSERT INTO reads(station, read_at, last_seen_at, times_seen, sightings, address,"
                               " version, total, starting, ending, passing, records_hash)"
                               " VALUES(?1, ?2, ?2, 1, x'', ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                               error);
    Statement data = prepare("INSERT INTO read_data(read_id, records, page) VALUES(?1, ?2, ?3)", error);
    if (!insert || !data)
        return false;
    const TrainCounts counts = count_trains(read.records);
    bind_text(insert.get(), 1, read.station.toUtf8());
    sqlite3_bind_int64(insert.get(), 2, read.read_at.toMSecsSinceEpoch());
    bind_text(insert.get(), 3, read.address.toUtf8());
    bind_text(insert.get(), 4, QByteArrayLiteral(OSTREL_VERSION));
    int index = 5;
    for (std::size_t count : {counts.total, counts.starting, counts.ending, counts.passing})
        sqlite3_bind_int64(insert.get(), index++, static_cast<sqlite3_int64>(count));
    bind_blob(insert.get(), 9, hash);
    if (!step_done(insert, error))
        return false;
    read_id = sqlite3_last_insert_rowid(db_.get());
    sqlite3_bind_int64(data.get(), 1, read_id);
    bind_blob(data.get(), 2, qCompress(packed, kCompression));
    bind_blob(data.get(), 3, read.compressed_page.isEmpty() ? compress_page(read.page_utf8) : read.compressed_page);
    return step_done(data, error);
}

void Archive::write_through()
{
    sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

bool Archive::add_calls(qint64 read_id, const std::vector<TrainRecord>& records, QString& error)
{
    Statement insert = prepare("INSERT INTO calls(read_id, position, train_no, train_type, start_station,"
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
        if (!step_done(insert, error))
            return false;
    }
    return true;
}

bool Archive::fill_calls(QString& error)
{
    Statement select = prepare("SELECT read_id, records FROM read_data ORDER BY read_id", error);
    if (!select)
        return false;
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(select.get())) == SQLITE_ROW) {
        // A read damaged by hand keeps its place in the history; it only has no calls.
        const std::optional<std::vector<TrainRecord>> records = stored_records(blob_column(select.get(), 1));
        if (records && !add_calls(sqlite3_column_int64(select.get(), 0), *records, error))
            return false;
    }
    if (code != SQLITE_DONE)
        error = describe(db_.get(), code);
    return code == SQLITE_DONE;
}

bool Archive::add_endpoints(const std::vector<TrainRecord>& records, QString& error)
{
    std::set<std::string> names;
    for (const TrainRecord& record : records) {
        names.insert(record.start_station);
        names.insert(record.end_station);
    }
    names.erase(std::string());
    Statement endpoint = prepare("INSERT OR IGNORE INTO endpoints(name) VALUES(?1)", error);
    if (!endpoint)
        return false;
    for (const std::string& name : names) {
        sqlite3_reset(endpoint.get());
        bind_text(endpoint.get(), 1, QByteArray::fromStdString(name));
        if (!step_done(endpoint, error))
            return false;
    }
    return true;
}

std::vector<StoredRead> Archive::reads(const QString& station, QString& error)
{
    start_deadline(kOperationLimit);
    std::vector<StoredRead> found;
    const QByteArray sql =
        QByteArray(kReadColumns) + " FROM reads WHERE ?1 = '' OR station = ?1 ORDER BY last_seen_at DESC, id DESC";
    Statement select = prepare(sql.constData(), error);
    if (!select)
        return found;
    bind_text(select.get(), 1, station.toUtf8());
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(select.get())) == SQLITE_ROW)
        found.push_back(read_row(select.get()));
    if (code != SQLITE_DONE)
        error = describe(db_.get(), code);
    return found;
}

std::optional<ArchivedRead> Archive::read(qint64 id, QString& error)
{
    start_deadline(kOperationLimit);
    const QByteArray sql =
        QByteArray(kReadColumns) + ", records, page, sightings FROM reads JOIN read_data ON read_id = id WHERE id = ?1";
    const Statement select = row_of_read(sql.constData(), id, error);
    if (!select)
        return std::nullopt;
    std::optional<std::vector<TrainRecord>> records = stored_records(blob_column(select.get(), 11));
    const std::optional<QByteArray> page = uncompress_at_most(blob_column(select.get(), 12), kMaxValueBytes);
    if (!records || !page) {
        error = damaged_read(id);
        return std::nullopt;
    }
    ArchivedRead archived{read_row(select.get()), std::move(*records), *page, {}};
    const QByteArray sightings = blob_column(select.get(), 13);
    for (qsizetype at = 0; at + 4 <= sightings.size(); at += 4) {
        const qint64 seconds = qFromLittleEndian<quint32>(sightings.constData() + at);
        archived.seen_again_at.push_back(archived.read.read_at.addSecs(seconds));
    }
    return archived;
}

Archive::Statement Archive::row_of_read(const char* sql, qint64 id, QString& error)
{
    Statement select = prepare(sql, error);
    if (!select)
        return select;
    sqlite3_bind_int64(select.get(), 1, id);
    const int code = sqlite3_step(select.get());
    if (code == SQLITE_ROW)
        return select;
    error = code == SQLITE_DONE ? QStringLiteral("存档中没有编号为%1的读取").arg(id) : describe(db_.get(), code);
    return Statement(nullptr);
}

std::optional<QByteArray> Archive::records_blob(qint64 id, QString& error)
{
    const Statement select = row_of_read("SELECT records FROM read_data WHERE read_id = ?1", id, error);
    if (!select)
        return std::nullopt;
    return blob_column(select.get(), 0);
}

bool Archive::stored_list_has_trains(qint64 id, const QByteArray& packed)
{
    QString ignored;
    const std::optional<QByteArray> compressed = records_blob(id, ignored);
    // The list's size comes first in the blob: one of another size cannot hold the same trains, and is not inflated.
    if (!compressed || claimed_size(*compressed) != quint32(packed.size()))
        return false;
    const std::optional<QByteArray> stored = uncompress_at_most(*compressed, kMaxValueBytes);
    return stored && same_packed_trains(*stored, packed);
}

std::optional<std::vector<TrainRecord>> Archive::records_of(qint64 id, QString& error)
{
    const std::optional<QByteArray> compressed = records_blob(id, error);
    if (!compressed)
        return std::nullopt;
    std::optional<std::vector<TrainRecord>> records = stored_records(*compressed);
    if (!records)
        error = damaged_read(id);
    return records;
}

EarlierRead Archive::latest_differing_read(const QString& station, const std::vector<TrainRecord>& records,
                                           qint64 before_id, QString& error)
{
    start_deadline(kOperationLimit);
    EarlierRead earlier;
    Statement select =
        prepare("SELECT id FROM reads WHERE station = ?1 AND (?2 = 0 OR id < ?2) ORDER BY id DESC", error);
    if (!select)
        return earlier;
    bind_text(select.get(), 1, station.toUtf8());
    sqlite3_bind_int64(select.get(), 2, before_id);
    std::vector<qint64> ids;
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(select.get())) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(select.get(), 0));
    if (code != SQLITE_DONE) {
        error = describe(db_.get(), code);
        return earlier;
    }
    select.reset();
    earlier.station_stored = !ids.empty();
    for (const qint64 id : ids) {
        const std::optional<std::vector<TrainRecord>> stored = records_of(id, error);
        if (!stored)
            return earlier;
        if (!same_trains(*stored, records)) {
            earlier.differing = read(id, error);
            return earlier;
        }
    }
    return earlier;
}

std::vector<KnownStation> Archive::known_stations(QString& error)
{
    start_deadline(kOperationLimit);
    std::vector<KnownStation> stations;
    Statement read_ones =
        prepare("SELECT station, max(last_seen_at), sum(times_seen) FROM reads GROUP BY station", error);
    Statement endpoints = prepare("SELECT name FROM endpoints WHERE name NOT IN (SELECT station FROM reads)", error);
    if (!read_ones || !endpoints)
        return stations;
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(read_ones.get())) == SQLITE_ROW) {
        stations.push_back({text_column(read_ones.get(), 0), time_column(read_ones.get(), 1),
                            static_cast<int>(std::min<sqlite3_int64>(sqlite3_column_int64(read_ones.get(), 2),
                                                                     std::numeric_limits<int>::max()))});
    }
    if (code == SQLITE_DONE) {
        while ((code = sqlite3_step(endpoints.get())) == SQLITE_ROW)
            stations.push_back({text_column(endpoints.get(), 0), QDateTime(), 0});
    }
    if (code != SQLITE_DONE)
        error = describe(db_.get(), code);
    std::sort(stations.begin(), stations.end(), [](const KnownStation& a, const KnownStation& b) {
        return compare_code_points(QStringView(a.name), QStringView(b.name)) < 0;
    });
    return stations;
}

bool same_trains(const std::vector<TrainRecord>& a, const std::vector<TrainRecord>& b)
{
    if (a.size() != b.size())
        return false;
    const auto sorted = [](const std::vector<TrainRecord>& records) {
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

QString default_archive_path()
{
    const QString chosen = qEnvironmentVariable("OSTREL_ARCHIVE");
    if (chosen == QLatin1String("off"))
        return {};
    if (!chosen.isEmpty())
        return chosen;
    // The window and ostrel-cli run under different names; both keep one archive, under the window's.
    const QString own_name = QCoreApplication::applicationName();
    const QString own_organization = QCoreApplication::organizationName();
    QCoreApplication::setApplicationName(QStringLiteral("ostrel"));
    QCoreApplication::setOrganizationName(QString());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCoreApplication::setApplicationName(own_name);
    QCoreApplication::setOrganizationName(own_organization);
    return folder + QStringLiteral("/archive.sqlite");
}

QString local_minute(const QDateTime& utc)
{
    return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace ostrel
