// SPDX-License-Identifier: MIT
#include "sweep/sweep_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ostrel {

namespace {

// Beside the file itself, however its path was typed: through a link, it is still the same sweep. Named by the
// sweep's number, never by its name, which is the user's text.
QString lock_path(const QString& archive_path, qint64 sweep_id)
{
    const QString canonical = QFileInfo(archive_path).canonicalFilePath();
    return (canonical.isEmpty() ? archive_path : canonical) + QStringLiteral(".sweep-%1.lock").arg(sweep_id);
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

} // namespace

SweepLock::SweepLock(const QString& archive_path, qint64 sweep_id)
    : path_(lock_path(archive_path, sweep_id)), lock_(path_)
{
    // Only a holder that is gone makes the lock stale, however long a sweep takes.
    lock_.setStaleLockTime(0);
}

bool SweepLock::take(const QString& sweep_name, QString& error)
{
    if (lock_.tryLock(0))
        return true;
    if (lock_.error() == QLockFile::LockFailedError)
        error = held_by_another(lock_, sweep_name);
    else
        error = QStringLiteral("无法在存档旁建立扫描的锁文件%1").arg(QDir::toNativeSeparators(path_));
    return false;
}

std::optional<qint64> SweepLock::holder(const QString& archive_path, qint64 sweep_id)
{
    const QString path = lock_path(archive_path, sweep_id);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QLockFile probe(path);
    probe.setStaleLockTime(0);
    // Taken at once when its holder is gone; given back at once, so that a resume may take it.
    if (probe.tryLock(0)) {
        probe.unlock();
        return std::nullopt;
    }
    qint64 pid = 0;
    QString host, application;
    if (probe.error() == QLockFile::LockFailedError && probe.getLockInfo(&pid, &host, &application))
        return pid;
    return std::nullopt;
}

} // namespace ostrel
