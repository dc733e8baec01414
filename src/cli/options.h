// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

class QCommandLineParser;

namespace ostrel::cli {

struct Options {
    QString output_dir;   // where each station's two files go
    QStringList stations; // in the order given: the arguments, then the lines of --from
    QString page_file;    // --page: a saved station page instead of the site
    QString combined_file;
    std::chrono::milliseconds delay{1000};
    bool quiet = false;
    bool compare = false; // --compare: stations holds the earlier and the later side, output_dir is empty unless -o
    // The archive of every read: another file, or none at all.
    QString archive_file;
    bool no_archive = false;
    // Instead of reading: list the stored reads (of `stations`' one name, when given), or export one of them.
    bool history = false;
    std::optional<qint64> from_archive;
    // --changes: each station read is also compared with its latest stored read whose trains differ.
    bool changes = false;
    // --network-changes: stations holds the two sweeps' names, or none; output_dir is empty unless -o.
    bool network_changes = false;
    // --profile: each station's trains per hour, "站名_概况.xlsx", beside its two files.
    bool profile = false;
    // --sweep: the sweep's name. Its stations are those given, added to those it holds, and with --discover every
    // start and end station met, up to max_stations in all. output_dir is empty unless -o.
    QString sweep;
    bool discover = false;
    int max_stations = 5000;
    bool list_sweeps = false; // --sweeps
    // --train NUMBER, --between FROM TO: a route question answered from the archive, in the sweep named by --sweep
    // (else the latest finished one).
    QString train;
    QStringList between;
    // --diagram: a line's 运行图 from the sweep: stations holds FROM TO or the line's stations, unless line_file
    // names a line file (and line_name one of its lines); diagram_name names the files, "FROM-TO" when empty.
    bool diagram = false;
    QString line_file;
    QString line_name;
    QString diagram_name;
};

// What the command line asks for: a run, or an answer printed at once with its exit status.
struct CommandLine {
    std::optional<Options> options;
    QString output; // --help or --version text for standard output
    QString error;  // a usage error's one-line reason
    int exit_status = 0;
};

inline constexpr int kUsageStatus = 2;

// arguments: the program's name first, as the system gave them.
CommandLine parse_command_line(const QStringList& arguments, const QString& version);

QString help_text();

// --sweep and --archive of a command that answers from the stored reads: a reason when they are misused.
std::optional<QString> take_stored_reads_choice(const QCommandLineParser& parser, Options& options);

} // namespace ostrel::cli
