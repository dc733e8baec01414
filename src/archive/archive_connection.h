// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ostrel {

// Far above any station's page (the fetcher caps bodies at a few MiB) and its records.
inline constexpr int kMaxValueBytes = 64 * 1024 * 1024;
inline constexpr int kBusyTimeoutMs = 4000;

// The archive file's one connection and the settings that hold whatever the file holds: the hardening, the busy
// timeout and the deadline of each operation. The statements themselves live with the part of the archive they
// serve, each over this owner. Not thread-safe: one thread per object.
class ArchiveConnection {
public:
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;
    struct DatabaseDeleter {
        void operator()(sqlite3* db) const;
    };
    using Database = std::unique_ptr<sqlite3, DatabaseDeleter>;

    // Hardens the connection before anything reads the file.
    ArchiveConnection(QString path, Database db);
    ~ArchiveConnection();
    ArchiveConnection(const ArchiveConnection&) = delete;
    ArchiveConnection& operator=(const ArchiveConnection&) = delete;

    const QString& path() const { return path_; }
    sqlite3* handle() const { return db_.get(); }

    Statement prepare(const char* sql, QString& error);
    bool exec(const char* sql, QString& error);
    bool step_done(const Statement& statement, QString& error);
    // Prepares `sql`, lets `bind` give its parameters and steps it to its end.
    bool run(const char* sql, const std::function<void(sqlite3_stmt*)>& bind, QString& error);
    // Hands `row` each row the statement gives. False when `row` returns false, or when a step fails, with the reason
    // in `error`.
    bool each_row(const Statement& statement, const std::function<bool(sqlite3_stmt*)>& row, QString& error);
    // What `make` makes of each row, as far as the steps went.
    template <typename Make> auto all_rows(const Statement& statement, Make make, QString& error)
    {
        std::vector<decltype(make(static_cast<sqlite3_stmt*>(nullptr)))> found;
        each_row(
            statement,
            [&](sqlite3_stmt* row) {
                found.push_back(make(row));
                return true;
            },
            error);
        return found;
    }
    // Runs `work` in one BEGIN IMMEDIATE transaction, rolled back when it fails.
    bool in_transaction(const std::function<bool(QString&)>& work, QString& error);
    // Every statement from now on fails once `limit` has passed.
    void start_deadline(std::chrono::milliseconds limit);
    // How long a statement waits for another process's lock.
    void set_busy_timeout(int milliseconds);
    // Copies what the log holds into the file itself now, which closing would otherwise do, syncing twice.
    void write_through();

    // Whether a store met damage that the check at open leaves to use (it reads the lists' tables, not every page),
    // so that every later store would fail as well.
    bool damage_met() const { return damage_met_; }

private:
    QString path_;
    Database db_;
    QString held_as_; // the file's canonical path, while this connection holds it
    bool damage_met_ = false;
    std::chrono::steady_clock::time_point deadline_;
};

// Whether a connection of this process holds the file open now.
bool held_in_this_process(const QString& path);

} // namespace ostrel
