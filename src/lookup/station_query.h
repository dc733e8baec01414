// SPDX-License-Identifier: MIT
#pragma once

#include "lookup/fetch_result.h"
#include "model/train_record.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace ostrel {

// What one station's query came to: the trains, or the message the user is shown (in an information box titled
// "错误" by the window, on standard error by the command line).
struct StationQuery {
    std::vector<TrainRecord> records;
    std::optional<QString> failure;
};

// The steps after the request: the answer's status, then the page's timetable.
StationQuery read_station_answer(const FetchResult& result, const QString& station_name);
// A page already decoded to UTF-8, as the fetcher hands it over.
StationQuery read_station_page(const QByteArray& page_utf8, const QString& station_name);

} // namespace ostrel
