// SPDX-License-Identifier: MIT
#include "lookup/station_query.h"

#include "lookup/schedule_parser.h"

#include <exception>

namespace ostrel {

namespace {

// Turns a finished fetch into train records or a message for the user. read_station_answer()
// settles failures and bad statuses itself and passes a Page on to read_station_page(), which
// parses it. Failed fetches, failed parses and caught exceptions share the message built here.
QString no_timetable_message()
{
    return QStringLiteral("未查询到该车站的时刻表信息！");
}

} // namespace

StationQuery read_station_answer(const FetchResult& result, const QString& station_name)
{
    switch (result.outcome) {
    case FetchResult::Outcome::Failed:
        return {{}, no_timetable_message()};
    case FetchResult::Outcome::BadStatus:
        return {{}, QStringLiteral("无法获取%1的列车信息").arg(station_name)};
    case FetchResult::Outcome::Page:
        break;
    }
    return read_station_page(result.page_utf8, station_name);
}

StationQuery read_station_page(const QByteArray& page_utf8, const QString& station_name)
{
    // The parser gets only a view of these bytes, so they must outlive the call.
    const QByteArray name = station_name.toUtf8();
    try {
        ParseResult parsed =
            parse_schedule_page(std::string_view(page_utf8.constData(), static_cast<std::size_t>(page_utf8.size())),
                                std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
        switch (parsed.outcome) {
        case ParseOutcome::Parsed:
            // A table with just its heading row ends here too: no records, yet no failure.
            return {std::move(parsed.records), std::nullopt};
        case ParseOutcome::NoTable:
            return {{}, QStringLiteral("未找到车次信息表格。可能是网页结构发生了变化。")};
        case ParseOutcome::Failed:
            break;
        }
    } catch (const std::exception&) {
        // Out of memory on a hostile page: a failed query like any other.
    }
    return {{}, no_timetable_message()};
}

} // namespace ostrel
