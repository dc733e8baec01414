// SPDX-License-Identifier: MIT
#include "archive/archive_file.h"

#include "archive/archive.h"
#include "archive/archive_calls.h"
#include "archive/archive_connection.h"
#include "archive/sql_values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <sqlite3.h>

namespace ostrel {

using namespace sql_values;
using Database = ArchiveConnection::Database;
using Statement = ArchiveConnection::Statement;
using Verdict = ArchiveFile::Verdict;

namespace {

constexpr int kSchemaVersion = Archive::kSchemaVersion;
// "Ostr" in the file's header, so a copied or renamed archive is still known as one, and any other SQLite file
// is not taken for one.
constexpr quint32 kApplicationId = 0x4F737472;
// Upgrading an older archive unpacks every read it holds, once.
constexpr std::chrono::minutes kMigrationLimit{5};
constexpr std::chrono::milliseconds kOpeningWait = kMigrationLimit;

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

std::unique_ptr<Archive> Archive::open(const QString& path, QString& notice)
{
    if (path.isEmpty()) {
        notice = QStringLiteral("存档已关闭（OSTREL_ARCHIVE=off）");
        return nullptr;
    }
    const QString shown = QDir::toNativeSeparators(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const FileKind kind = held_in_this_process(path) ? FileKind::Ostrel : file_kind(path);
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
        // Another process making or upgrading the file holds it for as long as that takes: it is waited for, never
        // taken for a file that cannot be used.
        archive->set_busy_timeout(static_cast<int>(kOpeningWait.count()));
        QString reason;
        const Verdict verdict = ArchiveFile(*archive, *archive).check_and_migrate(reason);
        archive->set_busy_timeout(kBusyTimeoutMs);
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
    const QString path = damaged->path();
    damaged.reset(); // closed before it is renamed: Windows renames no open file
    if (!set_aside(path, notice))
        return nullptr;
    QString reopened;
    std::unique_ptr<Archive> fresh = open(path, reopened);
    if (!fresh)
        notice = reopened;
    return fresh;
}

ArchiveFile::ArchiveFile(ArchiveConnection& db, ArchiveCalls& calls) : db_(db), calls_(calls) {}

ArchiveFile::Verdict ArchiveFile::check_and_migrate(QString& reason)
{
    db_.start_deadline(kOperationLimit);
    sqlite3* db = db_.handle();
    QString error;
    Statement version = db_.prepare("PRAGMA user_version", error);
    Statement application = db_.prepare("PRAGMA application_id", error);
    Statement objects = db_.prepare("SELECT count(*) FROM sqlite_schema", error);
    if (!version || !application || !objects || sqlite3_step(version.get()) != SQLITE_ROW ||
        sqlite3_step(application.get()) != SQLITE_ROW || sqlite3_step(objects.get()) != SQLITE_ROW) {
        reason = error.isEmpty() ? describe(db, sqlite3_errcode(db)) : error;
        return is_damage(sqlite3_errcode(db)) ? Verdict::Damaged : Verdict::Refused;
    }
    // The reads above may have waited for another process making the file; the checks' own time starts now.
    db_.start_deadline(kOperationLimit);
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
        if (db_.prepare(probe, error))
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
    db_.exec("PRAGMA journal_mode = WAL", error);
    return Verdict::Usable;
}

ArchiveFile::Verdict ArchiveFile::check_small_tables(QString& reason)
{
    for (const char* check_sql : kChecksAtOpen) {
        QString error;
        const Statement check = db_.prepare(check_sql, error);
        const int code = check ? sqlite3_step(check.get()) : sqlite3_errcode(db_.handle());
        if (code == SQLITE_ROW && text_column(check.get(), 0) != QLatin1String("ok"))
            return Verdict::Damaged;
        if (code != SQLITE_ROW && code != SQLITE_DONE) {
            if (is_damage(code))
                return Verdict::Damaged;
            reason = QStringLiteral("无法检查：%1").arg(describe(db_.handle(), code));
            return Verdict::Refused;
        }
    }
    return Verdict::Usable;
}

bool ArchiveFile::migrate(int from_version, QString& error)
{
    db_.start_deadline(kMigrationLimit);
    // Another process may be making the same file at this moment: the version is read again under the lock.
    if (!db_.exec("BEGIN IMMEDIATE", error))
        return false;
    const auto fail = [this] {
        QString ignored;
        db_.exec("ROLLBACK", ignored);
        return false;
    };
    Statement version = db_.prepare("PRAGMA user_version", error);
    if (!version || sqlite3_step(version.get()) != SQLITE_ROW)
        return fail();
    const int current = sqlite3_column_int(version.get(), 0);
    version.reset();
    if (current == from_version) {
        // One step per version, in order; version 1 is the first schema.
        const auto run = [&](const auto& statements) {
            return std::all_of(std::begin(statements), std::end(statements),
                               [&](const char* statement) { return db_.exec(statement, error); });
        };
        if (from_version < 1 && !run(kSchemaVersion1))
            return fail();
        // The reads stored before calls were kept get theirs now, so routes see them too.
        if (from_version < 2 && (!run(kSchemaVersion2) || !calls_.fill_calls(error)))
            return fail();
        const QByteArray stamp = QByteArrayLiteral("PRAGMA application_id = ") + QByteArray::number(kApplicationId) +
                                 QByteArrayLiteral("; PRAGMA user_version = ") + QByteArray::number(kSchemaVersion);
        if (!db_.exec(stamp.constData(), error))
            return fail();
    }
    return db_.exec("COMMIT", error) || fail();
}

} // namespace ostrel
