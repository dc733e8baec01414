// SPDX-License-Identifier: MIT
#include "lookup/retry_after.h"

#include <QString>
#include <algorithm>

namespace ostrel {

std::optional<std::chrono::seconds> retry_after(const QByteArray& value, const QDateTime& now,
                                                std::chrono::seconds limit)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qint64 seconds = 0;
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        bool fits = false;
        seconds = text.toLongLong(&fits);
        if (!fits) // more digits than any wait worth keeping
            seconds = limit.count();
    } else {
        // The one date form servers must send: "Sun, 06 Nov 1994 08:49:37 GMT". Qt reads English names whatever
        // the user's locale.
        QDateTime when =
            QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
        if (!when.isValid())
            return std::nullopt;
        when.setTimeSpec(Qt::UTC);
        seconds = now.secsTo(when);
    }
    return std::chrono::seconds(std::clamp<qint64>(seconds, 0, limit.count()));
}

} // namespace ostrel
