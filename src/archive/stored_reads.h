// SPDX-License-Identifier: MIT
#pragma once

#include "archive/archive_connection.h"
#include "archive/archive_types.h"
#include "pinyin/known_station.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace ostrel {

class ArchiveCalls;

// The archive's stored reads: each one stored, or sighted again when its trains are the last read's; the history
// listed; a read and its blobs read back.
class StoredReads {
public:
    StoredReads(ArchiveConnection& db, ArchiveCalls& calls);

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

private:
    friend class ArchiveSweeps;
    using Statement = ArchiveConnection::Statement;

    // Within the caller's transaction; `read_id` is the stored read's, new or sighted.
    bool store_in_transaction(const ReadToStore& read, qint64& read_id, QString& error);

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

    ArchiveConnection& db_;
    // Each new read's calls are kept with it.
    ArchiveCalls& calls_;
};

// A stored read's list from its blob; nothing when the blob is not a whole list, as from a file edited by hand.
std::optional<std::vector<TrainRecord>> stored_records(const QByteArray& compressed);

// Whether two lists hold the same trains, whatever their order: how the archive tells an unchanged read from a
// new one, and which earlier read is worth comparing with.
bool same_trains(const std::vector<TrainRecord>& a, const std::vector<TrainRecord>& b);

} // namespace ostrel
