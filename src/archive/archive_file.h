// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace ostrel {

class ArchiveCalls;
class ArchiveConnection;

// The keeping of the archive's file: its schema made or brought up to date, in order, and the check at opening of
// the tables every store rewrites. Archive::open, which tells the kind of file first and sets a damaged one aside,
// lives beside it.
class ArchiveFile {
public:
    enum class Verdict { Usable, Damaged, Refused };

    ArchiveFile(ArchiveConnection& db, ArchiveCalls& calls);

    // `reason` says why a file is refused.
    Verdict check_and_migrate(QString& reason);

private:
    Verdict check_small_tables(QString& reason);
    bool migrate(int from_version, QString& error);

    ArchiveConnection& db_;
    // The reads stored before calls were kept get theirs when the file is upgraded.
    ArchiveCalls& calls_;
};

} // namespace ostrel
