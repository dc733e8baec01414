// SPDX-License-Identifier: MIT
#include "lookup/retry_after.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QTimeZone>
#include <algorithm>
#include <string_view>

namespace ostrel {

namespace {

// Where the one date form servers must send, "Sun, 06 Nov 1994 08:49:37 GMT", has digits ('0') and letters ('a').
constexpr std::string_view kDateShape = "aaa, 00 aaa 0000 00:00:00 GMT";

bool fits(char c, char shape)
{
    if (shape == '0')
        return c >= '0' && c <= '9';
    if (shape == 'a')
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return c == shape;
}

// The date and the time are read apart and joined in UTC: read as one they would be local time, and a summer-time
// gap would move or void them. The shape is checked first, as Qt alone would take a year such as "-0800"; Qt reads
// English names, in any case, whatever the user's locale.
std::optional<QDateTime> http_date(const QByteArray& text)
{
    if (text.size() != qsizetype(kDateShape.size()))
        return std::nullopt;
    for (std::size_t i = 0; i < kDateShape.size(); ++i)
        if (!fits(text[qsizetype(i)], kDateShape[i]))
            return std::nullopt;
    const QDate date = QDate::fromString(QString::fromLatin1(text.first(16)), QStringLiteral("ddd, dd MMM yyyy"));
    const QTime time = QTime::fromString(QString::fromLatin1(text.sliced(17, 8)), QStringLiteral("HH:mm:ss"));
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
