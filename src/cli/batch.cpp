// SPDX-License-Identifier: MIT
#include "cli/batch.h"

#include "cli/compare_command.h"
#include "cli/diagram_command.h"
#include "cli/interrupt.h"
#include "cli/network_command.h"
#include "cli/output_places.h"
#include "cli/page_fetcher_loader.h"
#include "cli/route_commands.h"
#include "cli/sheet_names.h"
#include "cli/sweep_command.h"
#include "cli/terminal.h"
#include "compare/changes_export.h"
#include "duplicates/duplicate_report.h"
#include "export/exporter.h"
#include "export/file_size_signal.h"
#include "lookup/capped_file.h"
#include "lookup/fetch_failure.h"
#include "lookup/page_decoding.h"
#include "lookup/page_size_cap.h"
#include "profile/profile_export.h"
#include "profile/station_profile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>
#include <exception>
#include <future>
#include <utility>

namespace ostrel::cli {

namespace {

constexpr int kFailedStatus = 1;
// Reads of up to this many trains (a large station has about 600) are stored while their files are written.
constexpr std::size_t kConcurrentStoreTrains = 2000;
// Pages over this size (a large station's is a quarter of it) are compressed for the archive while they are read.
constexpr qsizetype kCompressAheadBytes = qsizetype(1) << 20;

} // namespace

Batch::Batch(Options options, QString source_url, Progress& progress)
    : options_(std::move(options)), source_url_(std::move(source_url)), progress_(progress), archive_(options_)
{
    delay_timer_.setSingleShot(true);
    connect(&delay_timer_, &QTimer::timeout, this, &Batch::fetch);
}

void Batch::start()
{
    next();
}

void Batch::watch_interrupts(const InterruptWatch& watch)
{
    watch_ = &watch;
    connect(&watch, &InterruptWatch::interrupted, this, &Batch::interrupt);
}

void Batch::interrupt()
{
    if (ended_)
        return;
    delay_timer_.stop();
    progress_.finish(true);
    end(kInterruptedStatus); // lets go of the fetcher, which abandons a request still running
}

void Batch::next()
{
    if (ended_)
        return;
    if (watch_ && watch_->requested()) {
        interrupt();
        return;
    }
    ++index_;
    if (index_ == options_.stations.size()) {
        write_combined();
        progress_.finish(false);
        end(any_failed_ ? kFailedStatus : 0);
        return;
    }
    if (unreachable_in_row_ == kUnreachableStations) {
        skip_the_rest();
        return;
    }
    const QString& station = options_.stations[index_];
    progress_.start_station(index_, station);
    if (!options_.page_file.isEmpty()) {
        // Capped as the site's pages are.
        QString reason;
        std::optional<QByteArray> page = read_capped_file(options_.page_file, kPageSizeCap, reason);
        if (!page) {
            take({{}, QStringLiteral("无法读取网页文件%1：%2").arg(options_.page_file, reason)}, {});
            return;
        }
        // As the fetcher hands a body over when its header names no charset. The page's bytes are gone before
        // the files are written.
        QByteArray page_utf8 = decode_page(*page, QByteArray());
        page.reset();
        start_compressing(page_utf8);
        StationQuery query = read_station_page(page_utf8, station);
        page_utf8 = {};
        take(std::move(query), QUrl::fromLocalFile(QFileInfo(options_.page_file).absoluteFilePath()).toString());
        return;
    }
    // A pause between two requests, none before the first.
    if (index_ > 0 && options_.delay.count() > 0)
        delay_timer_.start(options_.delay);
    else
        fetch();
}

void Batch::fetch()
{
    if (!fetcher_) {
        QString error;
        fetcher_ = make_page_fetcher(error);
        if (!fetcher_) {
            take({{}, error}, {});
            return;
        }
        fetcher_->on_finished = [this](const FetchResult& result) { receive(result); };
    }
    fetcher_->start(station_search_url(source_url_, options_.stations[index_]));
}

void Batch::receive(const FetchResult& result)
{
    if (result.failure == FetchResult::Failure::None)
        start_compressing(result.page_utf8);
    StationQuery query = read_station_answer(result, options_.stations[index_]);
    // The window's message first, then why, which the window does not say.
    if (query.failure && result.failure != FetchResult::Failure::None)
        *query.failure += QStringLiteral("（%1）").arg(fetch_failure_reason(result.failure));
    unreachable_in_row_ = is_site_unreachable(result.failure) ? unreachable_in_row_ + 1 : 0;
    take(std::move(query), station_search_url(source_url_, options_.stations[index_]).toString());
}

void Batch::skip_the_rest()
{
    const QStringList rest = options_.stations.sliced(index_);
    for (const QString& station : rest)
        progress_.station_skipped(station);
    progress_.failed(QStringLiteral("连续%1站无法访问网站，停止；其余%2站未尝试：%3")
                         .arg(kUnreachableStations)
                         .arg(rest.size())
                         .arg(rest.join(QStringLiteral("、"))));
    write_combined();
    progress_.finish(false);
    end(kFailedStatus);
}

void Batch::start_compressing(const QByteArray& page_utf8)
{
    if (!archive_.enabled())
        return;
    // A large page while it is read: compressing it takes about as long as reading it, and its bytes are held until
    // it is read anyway; they are let go of as soon as they are compressed. Any other on the storing thread, which a
    // thread of its own would cost more than it saves.
    const auto launch = page_utf8.size() > kCompressAheadBytes ? std::launch::async : std::launch::deferred;
    compressing_ = std::async(launch, [page = page_utf8]() mutable {
        QByteArray compressed = compress_page(page);
        page = {};
        return compressed;
    });
}

void Batch::store(std::vector<TrainRecord> records, const QString& address)
{
    std::future<QByteArray> compressing = std::move(compressing_);
    // The earlier read is looked up first, so that this read, once stored, is never the one it is compared with.
    if (options_.changes)
        changes_ = find_changes(archive_, options_.stations[index_], records);
    if (!archive_.enabled())
        return;
    const bool large = records.size() > kConcurrentStoreTrains;
    ReadToStore read{options_.stations[index_], QDateTime::currentDateTimeUtc(), address, {}, std::move(records)};
    const bool last_station = index_ + 1 == options_.stations.size();
    auto store_read = [this, last_station, read = std::move(read), compressing = std::move(compressing)]() mutable {
        // Taken out of the task, which lives until the notice is asked for, so the records are let go of here.
        ReadToStore taken = std::move(read);
        try {
            if (compressing.valid())
                taken.compressed_page = compressing.get();
            QString notice = archive_.store(taken);
            if (last_station)
                archive_.close();
            return notice;
        } catch (const std::exception& e) {
            return QStringLiteral("%1未存档：%2").arg(taken.station, QString::fromLocal8Bit(e.what()));
        }
    };
    // A large read is stored before the files, so that what storing it takes is let go of before the workbook's
    // peak of memory. Any other on a thread of its own while the files are written: the two share nothing, and a
    // failed store costs neither the files nor the run.
    if (large) {
        std::promise<QString> stored;
        stored.set_value(store_read());
        storing_ = stored.get_future();
    } else {
        storing_ = std::async(std::launch::async, std::move(store_read));
    }
}

void Batch::report_stored()
{
    if (!storing_.valid())
        return;
    if (const QString notice = storing_.get(); !notice.isEmpty())
        progress_.failed(notice);
}

void Batch::take(StationQuery query, const QString& address)
{
    const QString& station = options_.stations[index_];
    if (query.failure) {
        compressing_ = {}; // a failed read is not stored
        any_failed_ = true;
        progress_.station_failed(station, *query.failure);
    } else {
        // The groups found once, for the report and for the workbook's marks, while the records are at hand.
        const std::vector<DuplicateGroup> groups = duplicate_groups(query.records);
        const std::size_t messages = groups.size();
        const QString report = duplicate_report_text(groups);
        const TrainCounts counts = count_trains(query.records);
        StationRows sheet = station_rows(sheet_rows(query.records), duplicate_marks(query.records, groups));
        const std::optional<StationProfile> profile =
            options_.profile ? std::optional(station_profile(query.records)) : std::nullopt;
        // The rows hold the same texts: the records go to the archive, not copied, while the workbook is written.
        store(std::move(query.records), address);
        const std::optional<std::string> failure = guarded_export([&]() -> std::optional<std::string> {
            std::optional<std::string> failed;
            failed = export_schedule(options_.output_dir, station, sheet, report);
            if (!failed && !options_.combined_file.isEmpty())
                done_.push_back({station, std::move(sheet), counts, messages, {}});
            if (!failed && profile)
                failed = export_profile(options_.output_dir, station, *profile);
            return failed;
        });
        // What storing said comes before the station's line, as when it was stored first.
        report_stored();
        if (failure) {
            any_failed_ = true;
            progress_.station_failed(station, export_failure_message(*failure));
        } else {
            progress_.station_done(station, counts);
            if (options_.changes) {
                std::vector<std::string> changes_row = take_changes(station);
                if (!options_.combined_file.isEmpty())
                    done_.back().changes_row = std::move(changes_row);
            }
        }
    }
    // Through the event loop where there is one, so that a Ctrl+C that came while the files were written is seen
    // before the next station.
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(this, &Batch::next, Qt::QueuedConnection);
    else
        next();
}

std::vector<std::string> Batch::take_changes(const QString& station)
{
    const StationChanges changes = std::exchange(changes_, {});
    if (!changes.failure.isEmpty()) {
        any_failed_ = true;
        progress_.failed(QStringLiteral("%1：%2").arg(station, changes.failure));
        return changes_sheet_row(station, changes);
    }
    progress_.result(changes_line(station, changes));
    if (changes.comparison) {
        const std::optional<std::string> failure =
            guarded_export([&] { return export_changes(options_.output_dir, station, *changes.comparison); });
        if (failure) {
            any_failed_ = true;
            progress_.failed(QStringLiteral("%1：%2").arg(station, export_failure_message(*failure)));
        }
    }
    return changes_sheet_row(station, changes);
}

void Batch::write_combined()
{
    if (options_.combined_file.isEmpty())
        return;
    if (const std::optional<QString> failure =
            write_combined_workbook(options_.combined_file, done_, options_.changes)) {
        any_failed_ = true;
        progress_.failed(*failure);
    }
}

void Batch::end(int exit_status)
{
    ended_ = true;
    // Qt Network and its thread are let go of now, so that the thread winds down while the archive is closed and the
    // program ends its own work, not as the process ends. Never inside the fetcher's own answer: end() is reached
    // from next() or from Ctrl+C, both through the event loop.
    fetcher_.reset();
    emit finished(exit_status);
}

int run(int argc, char** argv, const QString& version, const QString& source_url)
{
    // A file-size limit must fail the write into the station's failure line, not end the batch.
    ignore_file_size_signal();
    use_utf8_console();
    const CommandLine line = parse_command_line(command_line_arguments(argc, argv), version);
    if (!line.output.isEmpty()) {
        print(stdout, line.output);
        return line.exit_status;
    }
    if (!line.options) {
        print(stderr, QStringLiteral("ostrel-cli: %1\n请用 ostrel-cli --help 查看用法。\n").arg(line.error));
        return line.exit_status;
    }
    const Options& options = *line.options;
    if (options.compare)
        return run_compare(options);
    if (options.network_changes)
        return run_network_changes(options);
    if (options.diagram)
        return run_diagram(options);
    if (!options.train.isEmpty() || !options.between.isEmpty())
        return run_route_question(options);
    if (options.list_sweeps)
        return print_sweeps(options);
    if (!options.sweep.isEmpty())
        return run_sweep(options, source_url, argc, argv);
    if (options.history)
        return print_history(options);
    if (options.from_archive)
        return export_from_archive(options);
    if (options.changes && archive_path(options).isEmpty()) {
        print(stderr, QStringLiteral("ostrel-cli: --changes 要与存档比较，而存档已由 OSTREL_ARCHIVE=off 关闭\n"));
        return kUsageStatus;
    }
    if (const auto problem = output_place_problem(options)) {
        print(stderr, QStringLiteral("ostrel-cli: %1\n").arg(*problem));
        return kUsageStatus;
    }

    // A saved page needs neither the network nor an event loop: the whole job runs straight through, as cheaply
    // as the benchmarks time it. Ctrl+C is then seen once the files are written.
    std::optional<QCoreApplication> own_app;
    if (options.page_file.isEmpty() && !QCoreApplication::instance())
        own_app.emplace(argc, argv);
    Progress progress(is_terminal(stdout), options.quiet, options.stations.size());
    InterruptWatch watch;
    Batch batch(options, source_url, progress);
    batch.watch_interrupts(watch);
    int exit_status = 0;
    QObject::connect(&batch, &Batch::finished, &batch, [&exit_status](int status) {
        exit_status = status;
        QCoreApplication::exit(status);
    });
    if (!QCoreApplication::instance()) {
        batch.start();
        return exit_status;
    }
    QMetaObject::invokeMethod(&batch, &Batch::start, Qt::QueuedConnection);
    return QCoreApplication::exec();
}

} // namespace ostrel::cli
