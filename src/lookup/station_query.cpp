// SPDX-License-Identifier: MIT
#include "lookup/station_query.h"

#include "duplicates/duplicate_report.h"
#include "lookup/schedule_parser.h"

#include <algorithm>
#include <exception>

namespace ostrel {

namespace {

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
    const QByteArray name = station_name.toUtf8();
    try {
        ParseResult parsed =
            parse_schedule_page(std::string_view(page_utf8.constData(), static_cast<std::size_t>(page_utf8.size())),
                                std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
        switch (parsed.outcome) {
        case ParseOutcome::Parsed:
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

TrainCounts count_trains(const std::vector<TrainRecord>& records)
{
    const auto count = [&records](std::string_view type) {
        return static_cast<std::size_t>(std::count_if(records.begin(), records.end(),
                                                      [type](const TrainRecord& r) { return r.train_type == type; }));
    };
    return {records.size(), count(kStartingTrain), count(kEndingTrain), count(kPassingTrain)};
}

QString duplicate_report_text(const std::vector<TrainRecord>& records, std::size_t* message_count)
{
    const std::vector<std::string> messages = duplicate_report(find_duplicate_records(records));
    if (message_count)
        *message_count = messages.size();
    QString text;
    for (const std::string& message : messages)
        text += QString::fromStdString(message);
    return text;
}

} // namespace ostrel
