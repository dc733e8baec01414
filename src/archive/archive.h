// SPDX-License-Identifier: MIT
#pragma once

#include "model/train_record.h"
#include "model/train_summary.h"
#include "pinyin/known_station.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ostrel {

// One successful read, as the program made it.
struct ReadToStore {
    QString station; // as typed
    QDateTime read_at;
    QString address; // the page's address on the site, or the saved page's file
    QByteArray page_utf8;
    std::vector<TrainRecord> records;
};

// A stored read as the history lists it: the records it holds were read first at read_at and last at last_seen_at,
// times_seen times in all.
struct StoredRead {
    qint64 id = 0;
    QString station;
    QDateTime read_at;      // UTC
    QDateTime last_seen_at; // UTC
    int times_seen = 1;
    QString address;
    QString version; // of the program that stored it
    TrainCounts counts;
};

struct ArchivedRead {
    StoredRead read;
    std::vector<TrainRecord> records;
    QByteArray page_utf8;
    std::vector<QDateTime> seen_again_at; // each later read that found the same records, to the second
};

// What a station's archive holds to compare a list with: its latest stored read whose trains differ from the list,
// if any, and whether the station has been stored at all.
struct EarlierRead {
    std::optional<ArchivedRead> differing;
    bool station_stored = false;
};

// The archive of every read: one SQLite file, owned by one connection. Not thread-safe: one thread per object.
// Every failure comes back as text for the user; nothing throws.
class Archive {
public:
    // The archive's current schema version, kept in the file's user_version.
    static constexpr int kSchemaVersion = 1;

    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Opens the file, creating it and its folder when missing, after checking it; an empty path is the archive
    // turned off. Nothing when the archive cannot
    // be used: `notice` then says why. A damaged archive is moved aside under a dated name and a new one begins;
    // `notice` then says where the old one went. A file that is not an Ostrel archive, or comes from a newer
    // Ostrel, is left exactly as it was.
    static std::unique_ptr<Archive> open(const QString& path, QString& notice);

    // One transaction. Records equal to the station's last stored read only add a sighting to it. On failure,
    // nothing of this read is stored and `error` says why.
    bool store(const ReadToStore& read, QString& error);

    // Newest first (by the last time read); only `station`'s when it is not empty.
    std::vector<StoredRead> reads(const QString& station, QString& error);
    std::optional<ArchivedRead> read(qint64 id, QString& error);
    // The station's latest stored read (of those stored before `before_id`, when not 0) whose trains differ from
    // `records`, by same_trains.
    EarlierRead latest_differing_read(const QString& station, const std::vector<TrainRecord>& records, qint64 before_id,
                                      QString& error);
    // Every station read successfully, and every start and end station of every stored read (those never read
    // themselves with an invalid time and a count of 0), in code-point order.
    std::vector<KnownStation> known_stations(QString& error);

    const QString& path() const { return path_; }

private:
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;
    struct DatabaseDeleter {
        void operator()(sqlite3* db) const;
    };
    using Database = std::unique_ptr<sqlite3, DatabaseDeleter>;
    enum class Verdict { Usable, Damaged, Refused };

    Archive(QString path, Database db);
    Verdict check_and_migrate(QString& notice);
    Verdict check_small_tables(QString& reason);
    bool migrate(int from_version, QString& error);
    Statement prepare(const char* sql, QString& error);
    bool exec(const char* sql, QString& error);
    bool step_done(const Statement& statement, QString& error);
    bool store_in_transaction(const ReadToStore& read, QString& error);
    bool add_sighting(qint64 id, qint64 first_read, QByteArray sightings, qint64 when, QString& error);
    bool insert_read(const ReadToStore& read, const QByteArray& packed, const QByteArray& hash, QString& error);
    // The statement on the read's row (its id bound as ?1), or nothing: `error` then says the read is missing.
    Statement row_of_read(const char* sql, qint64 id, QString& error);
    std::optional<std::vector<TrainRecord>> records_of(qint64 id, QString& error);
    bool add_endpoints(const std::vector<TrainRecord>& records, QString& error);
    QString last_error() const;
    void start_deadline(std::chrono::milliseconds limit);

    QString path_;
    Database db_;
    std::chrono::steady_clock::time_point deadline_;
};

// Whether two lists hold the same trains, whatever their order: how the archive tells an unchanged read from a
// new one, and which earlier read is worth comparing with.
bool same_trains(const std::vector<TrainRecord>& a, const std::vector<TrainRecord>& b);

// Where the archive lives: OSTREL_ARCHIVE when set, else archive.sqlite in the program's data folder
// (QStandardPaths::AppDataLocation under the name "ostrel", shared by the window and ostrel-cli). Empty when
// OSTREL_ARCHIVE is "off": no archive at all.
QString default_archive_path();

// "2026-12-14 09:05" in local time, as the history shows a read's time.
QString local_minute(const QDateTime& utc);

} // namespace ostrel
