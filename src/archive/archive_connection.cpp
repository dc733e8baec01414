// SPDX-License-Identifier: MIT
#include "archive/archive_connection.h"

#include "archive/sql_values.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <sqlite3.h>

namespace ostrel {

using namespace sql_values;

namespace {

// Closing any descriptor of a file lets go of every POSIX lock this process holds on it, SQLite's own included, and
// another process may then take the file for its last user: the header of a file a connection of this process holds
// open is not read again, since that connection's opening has already found it to be one.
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

} // namespace

void ArchiveConnection::StatementDeleter::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

void ArchiveConnection::DatabaseDeleter::operator()(sqlite3* db) const
{
    sqlite3_close(db);
}

ArchiveConnection::ArchiveConnection(QString path, Database db)
    : path_(std::move(path)), db_(std::move(db)), held_as_(QFileInfo(path_).canonicalFilePath())
{
    harden(db_.get(), &deadline_);
    QMutexLocker locked(&held_mutex());
    ++held_files()[held_as_];
}

ArchiveConnection::~ArchiveConnection()
{
    // Closed first: until then its locks are this process's, and another opening must not read the header beside it.
    db_.reset();
    QMutexLocker locked(&held_mutex());
    if (--held_files()[held_as_] <= 0)
        held_files().remove(held_as_);
}

bool held_in_this_process(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    QMutexLocker locked(&held_mutex());
    return !canonical.isEmpty() && held_files().contains(canonical);
}

ArchiveConnection::Statement ArchiveConnection::prepare(const char* sql, QString& error)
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

bool ArchiveConnection::exec(const char* sql, QString& error)
{
    const int code = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        error = describe(db_.get(), code);
    return code == SQLITE_OK;
}

void ArchiveConnection::start_deadline(std::chrono::milliseconds limit)
{
    deadline_ = std::chrono::steady_clock::now() + limit;
}

bool ArchiveConnection::in_transaction(const std::function<bool(QString&)>& work, QString& error)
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

bool ArchiveConnection::step_done(const Statement& statement, QString& error)
{
    const int code = sqlite3_step(statement.get());
    if (code != SQLITE_DONE)
        error = describe(db_.get(), code);
    return code == SQLITE_DONE;
}

bool ArchiveConnection::run(const char* sql, const std::function<void(sqlite3_stmt*)>& bind, QString& error)
{
    const Statement statement = prepare(sql, error);
    if (!statement)
        return false;
    bind(statement.get());
    return step_done(statement, error);
}

bool ArchiveConnection::each_row(const Statement& statement, const std::function<bool(sqlite3_stmt*)>& row,
                                 QString& error)
{
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
        if (!row(statement.get()))
            return false;
    }
    if (code != SQLITE_DONE)
        error = describe(db_.get(), code);
    return code == SQLITE_DONE;
}

void ArchiveConnection::write_through()
{
    sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void ArchiveConnection::set_busy_timeout(int milliseconds)
{
    sqlite3_busy_timeout(db_.get(), milliseconds);
}

} // namespace ostrel
