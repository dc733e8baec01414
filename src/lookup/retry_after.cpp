// SPDX-License-Identifier: MIT
#include "lookup/retry_after.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QTimeZone>
#include <algorithm>

namespace ostrel {

namespace {

// The one date form servers must send: "Sun, 06 Nov 1994 08:49:37 GMT". The date and the time are read apart and
// joined in UTC: read as one they would be local time, and a summer-time gap would move or void them. Qt reads
// English names whatever the user's locale.
std::optional<QDateTime> http_date(const QByteArray& text)
{
    constexpr QByteArrayView kZone = " GMT";
    if (!text.endsWith(kZone))
        return std::nullopt;
    const QByteArray moment = text.first(text.size() - kZone.size());
    const qsizetype space = moment.lastIndexOf(' ');
    if (space < 0)
        return std::nullopt;
    const QDate date = QDate::fromString(QString::fromLatin1(moment.first(space)), QStringLiteral("ddd, dd MMM yyyy"));
    const QTime time = QTime::fromString(QString::fromLatin1(moment.sliced(space + 1)), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

} // namespace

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
        const std::optional<QDateTime> when = http_date(text);
        if (!when)
            return std::nullopt;
        seconds = now.secsTo(*when);
    }
    return std::chrono::seconds(std::clamp<qint64>(seconds, 0, limit.count()));
}

} // namespace ostrel
