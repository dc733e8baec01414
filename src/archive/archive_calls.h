// SPDX-License-Identifier: MIT
#pragma once

#include "archive/archive_connection.h"
#include "model/station_call.h"
#include "model/train_record.h"

#include <QString>
#include <string>
#include <vector>

namespace ostrel {

// The table of calls kept per stored read, indexed by train number, from which routes are rebuilt: filled as each
// new read is stored, and read back a sweep or a train at a time.
class ArchiveCalls {
public:
    explicit ArchiveCalls(ArchiveConnection& db);

    // The calls of every station the sweep read successfully, from each station's stored read, in the order the
    // stations were added; only `train_no`'s when it is not empty. From the table of calls kept per stored read,
    // indexed by train number, so one train's come back without unpacking any read.
    std::vector<StationCall> sweep_calls(qint64 sweep_id, const std::string& train_no, QString& error);
    // The same over the whole archive: each station's latest stored read.
    std::vector<StationCall> latest_calls(const std::string& train_no, QString& error);
    // Every number the stored calls print with a slash ("K1/K4"), each once, in byte order.
    std::vector<std::string> slash_numbers(QString& error);

private:
    friend class ArchiveFile;
    friend class StoredReads;
    using Statement = ArchiveConnection::Statement;

    bool add_calls(qint64 read_id, const std::vector<TrainRecord>& records, QString& error);
    // The calls of every read stored before the table was kept, once, as the file is upgraded.
    bool fill_calls(QString& error);
    std::vector<StationCall> call_rows(Statement select, std::size_t expected, QString& error);

    ArchiveConnection& db_;
};

} // namespace ostrel
