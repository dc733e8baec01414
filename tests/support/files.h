#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace ostrel::testing {

// A file's bytes, or "<missing>" when it cannot be read.
QByteArray contents(const QString& path);

// Every entry of a folder by name, hidden ones included, so a temporary file left behind shows.
QStringList entries(const QString& folder);

// Runs `work` in a forked child, so that what it changes (limits, identity, mounts) cannot touch the test process,
// and returns the bytes it gave back; empty if the child could not be started.
QByteArray run_in_child(const std::function<QByteArray()>& work);

} // namespace ostrel::testing
