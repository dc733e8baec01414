// SPDX-License-Identifier: MIT
#include "support/station_page.h"

namespace ostrel::testing {

// Builds the HTML of a station search page by joining bytes: station_page makes one row per train
// and passes them to station_page_around. Fields go in unescaped, so markup in them becomes part
// of the page.
QByteArray station_row(const PageRow& r)
{
    return "<tr><td><a href='#'>" + r.no + "</a></td><td>高速</td><td>" + r.start + "</td><td>x</td><td>y</td><td>" +
           r.arrival + "</td><td>" + r.departure + "</td><td>" + r.end + "</td><td>more</td></tr>\n";
}

QByteArray station_page_around(const QByteArray& rows, const QByteArray& head, const QByteArray& tail)
{
    return "<html><head>" + head +
           "<title>车站</title></head><body><table><tr><th>车次</th><th>类型</th><th>始发站</th><th>-</th><th>-</th>"
           "<th>到点</th><th>开点</th><th>终到站</th></tr>\n" +
           rows + "</table>" + tail + "</body></html>";
}

QByteArray station_page(std::initializer_list<PageRow> rows)
{
    QByteArray html;
    for (const PageRow& r : rows)
        html += station_row(r);
    // An empty list still gives a page with its heading row.
    return station_page_around(html);
}

} // namespace ostrel::testing
