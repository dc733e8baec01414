// SPDX-License-Identifier: MIT
#include "cli/sweep_command.h"

#include "archive/archive.h"
#include "cli/interrupt.h"
#include "cli/output_places.h"
#include "cli/progress.h"
#include "cli/run_archive.h"
#include "cli/sweep_run.h"
#include "cli/terminal.h"
#include "sweep/sweep_lock.h"

#include <QCoreApplication>

namespace ostrel::cli {

namespace {

constexpr int kFailedStatus = 1;

QString field(QString text)
{
    return text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
}

int fail(const QString& message, int status = kFailedStatus)
{
    print(stderr, QStringLiteral("ostrel-cli: %1\n").arg(message));
    return status;
}

int run_locked(const Options& options, const QString& source_url, Archive& archive, const SweepInfo& sweep)
{
    QString error;
    if (!archive.add_sweep_stations(sweep.id, options.stations, error))
        return fail(QStringLiteral("无法把车站加入扫描：%1").arg(error));
    SweepProgress progress(is_terminal(stderr), options.quiet);
    InterruptWatch watch;
    SweepRun run(options, source_url, archive, sweep, progress);
    if (!run.prepare(error))
        return fail(QStringLiteral("无法从存档读出扫描：%1").arg(error));
    run.watch_interrupts(watch);
    QObject::connect(&run, &SweepRun::finished, &run, [](int status) { QCoreApplication::exit(status); });
    QMetaObject::invokeMethod(&run, &SweepRun::start, Qt::QueuedConnection);
    return QCoreApplication::exec();
}

} // namespace

int run_sweep(const Options& options, const QString& source_url, int argc, char** argv)
{
    const QString path = archive_path(options);
    if (path.isEmpty())
        return fail(QStringLiteral("扫描要存档，而存档已由 OSTREL_ARCHIVE=off 关闭"), kUsageStatus);
    if (const auto problem = output_place_problem(options))
        return fail(*problem, kUsageStatus);
    // The lock names its holder by the application, so there is one before it is taken.
    std::optional<QCoreApplication> own_app;
    if (!QCoreApplication::instance())
        own_app.emplace(argc, argv);
    QString notice;
    const std::unique_ptr<Archive> archive = Archive::open(path, notice);
    if (!notice.isEmpty())
        print(stderr, QStringLiteral("ostrel-cli: %1\n").arg(notice));
    if (!archive)
        return kFailedStatus;
    QString error;
    const std::optional<SweepInfo> existing = archive->sweep_named(options.sweep, error);
    if (!error.isEmpty())
        return fail(QStringLiteral("无法读出存档：%1").arg(error));
    if (!existing && options.stations.isEmpty())
        return fail(QStringLiteral("存档中没有扫描“%1”；开始新的扫描须给出站名").arg(options.sweep), kUsageStatus);
    const std::optional<SweepInfo> sweep = existing ? existing : archive->open_sweep(options.sweep, error);
    if (!sweep)
        return fail(QStringLiteral("无法开始扫描：%1").arg(error));
    SweepLock lock(path, sweep->id);
    if (!lock.take(sweep->name, error))
        return fail(error);
    return run_locked(options, source_url, *archive, *sweep);
}

int print_sweeps(const Options& options)
{
    const std::unique_ptr<Archive> archive = open_stored_reads_telling(options);
    if (!archive)
        return kFailedStatus;
    QString error;
    QString lines = QStringLiteral("名称\t开始\t结束\t车站数\t已读\t失败\t未读\n");
    for (const SweepInfo& sweep : archive->sweeps(error)) {
        lines += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                     .arg(field(sweep.name), local_minute(sweep.started_at),
                          sweep.finished_at.isValid() ? local_minute(sweep.finished_at) : QString())
                     .arg(sweep.stations)
                     .arg(sweep.done)
                     .arg(sweep.failed)
                     .arg(sweep.pending);
    }
    print(stdout, lines);
    if (error.isEmpty())
        return 0;
    return fail(QStringLiteral("无法读出存档：%1").arg(error));
}

} // namespace ostrel::cli
