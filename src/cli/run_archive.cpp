// SPDX-License-Identifier: MIT
#include "cli/run_archive.h"

#include "cli/progress.h"
#include "cli/terminal.h"
#include "duplicates/duplicate_report.h"
#include "export/exporter.h"
#include "model/train_summary.h"

#include <QDir>
#include <QFileInfo>

namespace ostrel::cli {

namespace {

constexpr int kFailedStatus = 1;

} // namespace

RunArchive::RunArchive(const Options& options)
    : path_(archive_path(options)), enabled_(!options.no_archive && !path_.isEmpty())
{
}

Archive* RunArchive::archive()
{
    if (!opened_) {
        opened_ = true;
        archive_ = Archive::open(path_, open_notice_);
    }
    return archive_.get();
}

QString RunArchive::store(const ReadToStore& read)
{
    if (!enabled_)
        return {};
    Archive* opened = archive();
    // What opening said (a damaged file set aside, or why there is no archive) is told with the first store.
    QString notice = open_notice_;
    QString error;
    if (opened && !opened->store(read, error)) {
        notice = QStringLiteral("%1未存档：%2").arg(read.station, error);
        // Damage the check at open left to use: set aside as at open, and this read goes to the new archive.
        if (opened->damage_met()) {
            archive_ = Archive::restart_damaged(std::move(archive_), notice);
            if (archive_ && !archive_->store(read, error))
                notice = QStringLiteral("%1未存档：%2").arg(read.station, error);
        }
    }
    // Here, on the storing thread while the files are written, rather than when the program ends and the archive
    // closes: that sync would keep the user waiting.
    if (archive_)
        archive_->write_through();
    return notice.isEmpty() ? notice : once(notice);
}

void RunArchive::close()
{
    archive_.reset();
    opened_ = false;
}

EarlierRead RunArchive::earlier_read(const QString& station, const std::vector<TrainRecord>& records, QString& error)
{
    Archive* opened = enabled_ ? archive() : nullptr;
    if (!opened) {
        error = enabled_ ? open_notice_ : QStringLiteral("存档已关闭");
        return {};
    }
    return opened->latest_differing_read(station, records, 0, error);
}

QString RunArchive::once(const QString& notice)
{
    if (told_)
        return {};
    told_ = true;
    return notice;
}

std::unique_ptr<Archive> open_stored_reads(const Options& options, QString& notice)
{
    const QString path = archive_path(options);
    if (options.no_archive) {
        notice = QStringLiteral("存档已由 --no-archive 关闭");
        return nullptr;
    }
    if (!path.isEmpty() && !QFileInfo::exists(path)) {
        notice = QStringLiteral("存档%1不存在").arg(QDir::toNativeSeparators(path));
        return nullptr;
    }
    QString opened;
    std::unique_ptr<Archive> archive = Archive::open(path, opened);
    // A damaged file set aside leaves a new, empty archive: no stored read to find, and the user must hear why.
    if (!opened.isEmpty())
        notice = opened;
    return archive;
}

std::unique_ptr<Archive> open_stored_reads_telling(const Options& options)
{
    QString notice;
    std::unique_ptr<Archive> archive = open_stored_reads(options, notice);
    if (!notice.isEmpty())
        print(stderr, QStringLiteral("ostrel-cli: %1\n").arg(notice));
    return archive;
}

QString archive_path(const Options& options)
{
    return options.archive_file.isEmpty() ? default_archive_path() : options.archive_file;
}

int print_history(const Options& options)
{
    const std::unique_ptr<Archive> archive = open_stored_reads_telling(options);
    if (!archive)
        return kFailedStatus;
    QString error;
    const std::vector<StoredRead> reads = archive->reads(options.stations.value(0), error);
    QString lines;
    for (const StoredRead& read : reads) {
        // A name is one field whatever it holds.
        QString station = read.station;
        station.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
        lines += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\n")
                     .arg(read.id)
                     .arg(station, local_minute(read.last_seen_at))
                     .arg(read.counts.total)
                     .arg(read.counts.starting)
                     .arg(read.counts.ending)
                     .arg(read.counts.passing)
                     .arg(read.times_seen);
    }
    print(stdout, lines);
    if (error.isEmpty())
        return 0;
    print(stderr, QStringLiteral("ostrel-cli: 无法读出存档：%1\n").arg(error));
    return kFailedStatus;
}

int export_from_archive(const Options& options)
{
    const std::unique_ptr<Archive> archive = open_stored_reads_telling(options);
    if (!archive)
        return kFailedStatus;
    QString error;
    const std::optional<ArchivedRead> stored = archive->read(*options.from_archive, error);
    if (!stored) {
        print(stderr, QStringLiteral("ostrel-cli: %1\n").arg(error));
        return kFailedStatus;
    }
    if (!QDir().mkpath(options.output_dir)) {
        print(stderr, QStringLiteral("ostrel-cli: 无法创建输出文件夹%1\n").arg(options.output_dir));
        return kUsageStatus;
    }
    Progress progress(is_terminal(stdout), options.quiet, 1);
    const QString& station = stored->read.station;
    progress.start_station(0, station);
    const std::optional<std::string> failure = guarded_export([&] {
        return export_schedule(options.output_dir, station, sheet_rows(stored->records),
                               duplicate_report_text(stored->records));
    });
    if (failure)
        progress.station_failed(station, export_failure_message(*failure));
    else
        progress.station_done(station, stored->read.counts);
    progress.finish(false);
    return failure ? kFailedStatus : 0;
}

} // namespace ostrel::cli
