// SPDX-License-Identifier: MIT
#pragma once

#include "archive/archive.h"
#include "cli/options.h"

#include <memory>

namespace ostrel::cli {

// The run's archive: opened at the first read to store, each successful read stored in it. When it cannot be used
// the run goes on; the first notice is handed back to tell the user, later ones are not.
class RunArchive {
public:
    explicit RunArchive(const Options& options);

    bool enabled() const { return enabled_; }
    // What to tell the user, if anything. The read is in the file itself when it returns, not only in the log.
    QString store(const ReadToStore& read);
    // The station's latest stored read whose trains differ from `records`; `error` says why the archive could not
    // tell.
    EarlierRead earlier_read(const QString& station, const std::vector<TrainRecord>& records, QString& error);
    // Closes the file now, on the caller's thread: closing removes the archive's log, which a user need not wait
    // for at the program's end. A later use opens it again.
    void close();

private:
    QString once(const QString& notice);
    // Opened at first use; nothing when the archive cannot be used, open_notice_ then says why.
    Archive* archive();

    QString path_;
    bool enabled_;
    bool opened_ = false;
    QString open_notice_;
    bool told_ = false;
    std::unique_ptr<Archive> archive_;
};

// The archive file the options name.
QString archive_path(const Options& options);

// The archive for reading stored reads only: nothing, with the reason in `notice`, when the options turn it off or
// the file does not exist (it is not made just to be found empty) or cannot be used.
std::unique_ptr<Archive> open_stored_reads(const Options& options, QString& notice);
// The same, its notice told on standard error: a mistyped path is said to be one, not shown as an empty history.
std::unique_ptr<Archive> open_stored_reads_telling(const Options& options);

// --history: the stored reads as tab-separated lines on standard output. The exit status.
int print_history(const Options& options);

// --from-archive: one stored read's two files in the output folder, as a read of the site would write them.
int export_from_archive(const Options& options);

} // namespace ostrel::cli
