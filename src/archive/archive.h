// SPDX-License-Identifier: MIT
#pragma once

#include "archive/archive_calls.h"
#include "archive/archive_connection.h"
#include "archive/archive_sweeps.h"
#include "archive/archive_types.h"
#include "archive/stored_reads.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace ostrel {

// The archive of every read: one SQLite file, owned by one connection, over which its parts work: the stored reads,
// the sweeps and the calls for routes, each a class of its own; the file's keeping is in archive_file.cpp. Not
// thread-safe: one thread per object. Every failure comes back as text for the user; nothing throws.
class Archive : private ArchiveConnection, public ArchiveCalls, public StoredReads, public ArchiveSweeps {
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

    // Sets a file whose damage was met in use aside as open() does with damage found at once, and begins a new one.
    // Nothing when that fails; `notice` says what happened either way.
    static std::unique_ptr<Archive> restart_damaged(std::unique_ptr<Archive> damaged, QString& notice);

    using ArchiveConnection::damage_met;
    using ArchiveConnection::path;
    using ArchiveConnection::write_through;

private:
    Archive(QString path, Database db);
    // The parts are given the connection itself: an Archive would convert to a part's copy as well.
    ArchiveConnection& connection() { return *this; }

    static bool set_aside(const QString& path, QString& notice);
};

// Where the archive lives: OSTREL_ARCHIVE when set, else archive.sqlite in the program's data folder
// (QStandardPaths::AppDataLocation under the name "ostrel", shared by the window and ostrel-cli). Empty when
// OSTREL_ARCHIVE is "off": no archive at all.
QString default_archive_path();

// "2026-12-14 09:05" in local time, as the history shows a read's time.
QString local_minute(const QDateTime& utc);

} // namespace ostrel
