// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <initializer_list>

namespace ostrel::testing {

// The site's search path, which the window requests with "?name=...".
inline const QByteArray kSearchPath = "/search/station/";

// The request target of a station's search page.
inline QByteArray search_target(const QByteArray& station)
{
    return kSearchPath + "?name=" + station.toPercentEncoding();
}

struct PageRow {
    QByteArray no;
    QByteArray start;
    QByteArray end;
    QByteArray arrival;
    QByteArray departure;
};

// One train as the site lays it out: nine cells, the number inside a link.
QByteArray station_row(const PageRow& row);

// A station search page around rows already made: a heading row, then `rows`. `head` goes inside <head>, `tail`
// after the table.
QByteArray station_page_around(const QByteArray& rows, const QByteArray& head = {}, const QByteArray& tail = {});

// A station search page with one row per train.
QByteArray station_page(std::initializer_list<PageRow> rows);

} // namespace ostrel::testing
