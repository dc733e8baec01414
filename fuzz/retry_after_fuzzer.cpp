// SPDX-License-Identifier: MIT
// Retry-After against a plain reading of the two forms it takes, in a zone with summer time, so that a date read as
// local time anywhere shows. Input: a first line "NOW LIMIT" (seconds since the epoch, seconds; either may be
// missing), then the header's value.

#include "lookup/retry_after.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>

namespace {

void require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "retry_after_fuzzer: %s\n", what);
    std::abort();
}

// Central Europe's rules written out, so that no zone database is needed: 02:00 to 03:00 on the last Sunday of
// March does not exist as local time, 02:00 to 03:00 on the last Sunday of October happens twice.
const bool kZoneSet = [] {
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    return true;
}();

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<int> number(std::string_view text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    for (const char c : text)
        value = value * 10 + (c - '0');
    return value;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (Howard Hinnant's days_from_civil).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

int index_of(std::string_view name, const std::array<std::string_view, 12>& names, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        bool same = name.size() == 3;
        for (std::size_t c = 0; same && c < 3; ++c)
            same = (name[c] | 0x20) == (names[i][c] | 0x20);
        if (same)
            return static_cast<int>(i);
    }
    return -1;
}

// "Sun, 06 Nov 1994 08:49:37 GMT", names in any case, the weekday the date's own: seconds since the epoch in UTC.
std::optional<std::int64_t> http_date(std::string_view text)
{
    static constexpr std::array<std::string_view, 12> kDays = {"Thu", "Fri", "Sat", "Sun",
                                                               "Mon", "Tue", "Wed"}; // 1970-01-01 a Thursday
    static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
        text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
        return std::nullopt;
    const int weekday = index_of(text.substr(0, 3), kDays, 7);
    const int month = index_of(text.substr(8, 3), kMonths, 12);
    const auto day = number(text.substr(5, 2));
    const auto year = number(text.substr(12, 4));
    const auto hour = number(text.substr(17, 2));
    const auto minute = number(text.substr(20, 2));
    const auto second = number(text.substr(23, 2));
    if (weekday < 0 || month < 0 || !day || !year || !hour || !minute || !second || *year == 0 || *hour > 23 ||
        *minute > 59 || *second > 59)
        return std::nullopt;
    static constexpr int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    if (*day < 1 || *day > kMonthDays[month] || (month == 1 && *day == 29 && !leap))
        return std::nullopt;
    const std::int64_t days = days_from_civil(*year, static_cast<unsigned>(month + 1), static_cast<unsigned>(*day));
    if (((days % 7) + 7) % 7 != weekday)
        return std::nullopt;
    return days * 86400 + *hour * 3600 + *minute * 60 + *second;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    require(kZoneSet, "zone set");
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t line_end = input.find('\n');
    const std::string_view first = line_end == std::string_view::npos ? std::string_view() : input.substr(0, line_end);
    const std::string_view value = line_end == std::string_view::npos ? input : input.substr(line_end + 1);
    // Within Qt's comfortable range: from 1970 to about 2300, and a limit up to a year.
    std::int64_t now = 1797238800;
    std::int64_t limit = 600;
    std::sscanf(std::string(first).c_str(), "%ld %ld", &now, &limit);
    now = std::clamp<std::int64_t>(now, 0, 10'000'000'000);
    limit = std::clamp<std::int64_t>(limit, 0, 366 * 86400);

    const QDateTime moment = QDateTime::fromSecsSinceEpoch(now, QTimeZone::utc());
    const std::optional<std::chrono::seconds> wait = ostrel::retry_after(
        QByteArray(value.data(), static_cast<qsizetype>(value.size())), moment, std::chrono::seconds(limit));
    require(!wait || (wait->count() >= 0 && wait->count() <= limit), "a wait past the limit or below nothing");

    const std::string_view text = trimmed(value);
    std::optional<std::int64_t> expected;
    if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Past 18 digits a number may not fit; any such wait is the limit.
        std::int64_t seconds = limit;
        if (text.find_first_not_of('0') == std::string_view::npos)
            seconds = 0;
        else if (text.size() - text.find_first_not_of('0') <= 18)
            seconds = std::min<std::int64_t>(std::atoll(std::string(text).c_str()), limit);
        expected = seconds;
    } else if (const std::optional<std::int64_t> when = http_date(text)) {
        expected = std::clamp<std::int64_t>(*when - now, 0, limit);
    }
    require(wait.has_value() == expected.has_value(), "taken as a wait exactly when it is one of the two forms");
    require(!wait || wait->count() == *expected, "the wait the value asks for, in UTC");
    return 0;
}
