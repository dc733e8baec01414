// SPDX-License-Identifier: MIT
#include "cli/sweep_command.h"

#include "archive/archive.h"
#include "cli/interrupt.h"
#include "cli/output_places.h"
#include "cli/progress.h"
#include "cli/run_archive.h"
#include "cli/sweep_run.h"
#include "cli/terminal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace ostrel::cli {

namespace {

constexpr int kFailedStatus = 1;

QString field(QString text)
{
    return text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
}

// Held by the process running the sweep; the system lets it go when that process dies however it dies, so a killed
// run never blocks the resume. Named by the sweep's number, never by its name, which is the user's text.
QString lock_path(const QString& archive_path, qint64 sweep_id)
{
    return archive_path + QStringLiteral(".sweep-%1.lock").arg(sweep_id);
}

QString held_by_another(QLockFile& lock, const QString& name)
{
    qint64 pid = 0;
    QString host, application;
    if (lock.getLockInfo(&pid, &host, &application))
        return QStringLiteral("扫描“%1”正由另一个进程（进程号%2）进行；同一扫描不能两处同时做，请等它结束后再续扫")
            .arg(name)
            .arg(pid);
    return QStringLiteral("扫描“%1”正由另一个进程进行；同一扫描不能两处同时做，请等它结束后再续扫").arg(name);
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
    // Beside the file itself, however its path was typed: through a link, it is still the same sweep.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString locked = lock_path(canonical.isEmpty() ? path : canonical, sweep->id);
    QLockFile lock(locked);
    // Only a holder that is gone makes the lock stale, however long a sweep takes.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        if (lock.error() == QLockFile::LockFailedError)
            return fail(held_by_another(lock, sweep->name));
        return fail(QStringLiteral("无法在存档旁建立扫描的锁文件%1").arg(QDir::toNativeSeparators(locked)));
    }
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
