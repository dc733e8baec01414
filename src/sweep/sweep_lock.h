// SPDX-License-Identifier: MIT
#pragma once

#include <QLockFile>
#include <QString>
#include <optional>

namespace ostrel {

// Held by the process running a sweep, beside the archive file itself, so that ostrel-cli and the window never run
// one sweep at once. The system lets it go when that process dies however it dies, so a killed run never blocks the
// resume.
class SweepLock {
public:
    SweepLock(const QString& archive_path, qint64 sweep_id);

    // False when another process holds it or it cannot be made; `error` then says so in Chinese.
    bool take(const QString& sweep_name, QString& error);

    // The id of the live process holding the sweep's lock, this one included; nothing when none does.
    static std::optional<qint64> holder(const QString& archive_path, qint64 sweep_id);

private:
    QString path_;
    QLockFile lock_;
};

} // namespace ostrel
