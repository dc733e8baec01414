// SPDX-License-Identifier: MIT
#pragma once

#include "model/station_call.h"
#include "model/train_record.h"
#include "model/train_summary.h"
#include "pinyin/known_station.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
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
    // compress_page(page_utf8), when made ahead off the path that waits for the store; page_utf8 is then not used.
    QByteArray compressed_page = {};
};

// The page as the archive keeps it.
QByteArray compress_page(const QByteArray& page_utf8);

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

// A named set of reads, one per station, taken together so that the network they describe can be rebuilt.
struct SweepInfo {
    qint64 id = 0;
    QString name;
    QDateTime started_at;  // UTC
    QDateTime finished_at; // UTC; invalid while unfinished
    int stations = 0, done = 0, failed = 0, pending = 0;
};

enum class SweepState { Pending = 0, Done = 1, Failed = 2 };

// One station of a sweep and how far it got.
struct SweepStation {
    QString station; // as typed or met
    SweepState state = SweepState::Pending;
    qint64 read_id = 0; // the stored read it resolved to, when done
    QString last_error;
    int attempts = 0; // failed requests so far
};

// The archive of every read: one SQLite file, owned by one connection. Not thread-safe: one thread per object.
// Every failure comes back as text for the user; nothing throws.
class Archive {
public:
    // The archive's current schema version, kept in the file's user_version.
    static constexpr int kSchemaVersion = 2;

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
    // Copies what the log holds into the file itself now, which closing would otherwise do, syncing twice.
    void write_through();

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

    // Sweeps. Each station's outcome is kept with it, so that a sweep stopped at any moment resumes where it was.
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
    // The calls of every station the sweep read successfully, from each station's stored read, in the order the
    // stations were added; only `train_no`'s when it is not empty. From the table of calls kept per stored read,
    // indexed by train number, so one train's come back without unpacking any read.
    std::vector<StationCall> sweep_calls(qint64 sweep_id, const std::string& train_no, QString& error);
    // The same over the whole archive: each station's latest stored read.
    std::vector<StationCall> latest_calls(const std::string& train_no, QString& error);

    const QString& path() const { return path_; }

    // Whether a store met damage that the check at open leaves to use (it reads the lists' tables, not every page),
    // so that every later store would fail as well.
    bool damage_met() const { return damage_met_; }
    // Sets a file whose damage was met in use aside as open() does with damage found at once, and begins a new one.
    // Nothing when that fails; `notice` says what happened either way.
    static std::unique_ptr<Archive> restart_damaged(std::unique_ptr<Archive> damaged, QString& notice);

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
    // `read_id` is the stored read's, new or sighted.
    bool store_in_transaction(const ReadToStore& read, qint64& read_id, QString& error);
    // Runs `work` in one BEGIN IMMEDIATE transaction, rolled back when it fails.
    bool in_transaction(const std::function<bool(QString&)>& work, QString& error);
    bool add_calls(qint64 read_id, const std::vector<TrainRecord>& records, QString& error);
    bool fill_calls(QString& error);
    std::vector<SweepInfo> sweep_rows(const char* where_and_order, const QString& name, QString& error);
    std::vector<StationCall> call_rows(Statement select, std::size_t expected, QString& error);
    bool add_sighting(qint64 id, qint64 first_read, QByteArray sightings, qint64 when, QString& error);
    bool insert_read(const ReadToStore& read, const QByteArray& packed, const QByteArray& hash, qint64& read_id,
                     QString& error);
    // The statement on the read's row (its id bound as ?1), or nothing: `error` then says the read is missing.
    Statement row_of_read(const char* sql, qint64 id, QString& error);
    // Read `id`'s list as stored, compressed; nothing, with `error` saying why, when the read is missing.
    std::optional<QByteArray> records_blob(qint64 id, QString& error);
    std::optional<std::vector<TrainRecord>> records_of(qint64 id, QString& error);
    // Whether read `id`'s list holds the trains packed in `packed`, in any order; false when it cannot be read.
    bool stored_list_has_trains(qint64 id, const QByteArray& packed);
    bool add_endpoints(const std::vector<TrainRecord>& records, QString& error);
    QString last_error() const;
    void start_deadline(std::chrono::milliseconds limit);

    static bool set_aside(const QString& path, QString& notice);

    QString path_;
    Database db_;
    QString held_as_; // the file's canonical path, while this Archive holds it
    bool damage_met_ = false;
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
