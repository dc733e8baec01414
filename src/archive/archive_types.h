// SPDX-License-Identifier: MIT
#pragma once

#include "model/train_record.h"
#include "model/train_summary.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// The values the archive stores and gives back.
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

} // namespace ostrel
