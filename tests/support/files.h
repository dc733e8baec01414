// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ostrel::testing {

// A file's bytes, or "<missing>" when it cannot be read.
QByteArray contents(const QString& path);

// Every entry of a folder by name, hidden ones included, so a temporary file left behind shows.
QStringList entries(const QString& folder);

} // namespace ostrel::testing
