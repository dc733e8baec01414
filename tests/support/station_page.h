#pragma once

#include <QByteArray>
#include <initializer_list>

namespace ostrel::testing {

// The site's search path, which the window requests with "?name=...".
inline const QByteArray kSearchPath = "/search/station/";

struct PageRow {
    const char* no;
    const char* start;
    const char* end;
    const char* arrival;
    const char* departure;
};

// A station search page as the site lays it out: a heading row, then one row of nine cells per train, the number
// inside a link.
QByteArray station_page(std::initializer_list<PageRow> rows);

} // namespace ostrel::testing
