// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

// A station name the program has met: read by the user, or seen as a train's start or end station in a stored page.
// The archive lists them; the station index ranks completions by them.
struct KnownStation {
    QString name;
    QDateTime last_read; // UTC; invalid when the station was only seen in a page, never read itself
    int read_count = 0;
};
