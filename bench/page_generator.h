// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::bench {

enum class PageEncoding { Utf8, Gbk };

struct PageOptions {
    int trains = 600;
    // Share of the trains whose route key (start, end, arrival, departure) another train shares; they come in
    // groups of two and now and then three, like one train listed under the numbers of its two directions.
    double duplicate_share = 0.05;
    PageEncoding encoding = PageEncoding::Utf8;
    std::uint64_t seed = 20240601;
};

// The station every generated page is the search page of; some trains start there, some end there.
inline constexpr std::string_view kPageStation = "武汉";

// A station search page shaped like the site's: a head with scripts and a charset declaration (meta charset for
// UTF-8, http-equiv for GBK), navigation, then the timetable as the first table: a heading row of th and one row of
// nine td per train, links around the train number and the stations, &nbsp; padding, a later unrelated table.
// The same options always give the same bytes.
QByteArray generate_page(const PageOptions& options);

// One train as a station's page lists it: times of day as the page writes them ("----" for none), and the minutes
// (after the start day's midnight) it leaves its start and reaches its end, which the page also shows.
struct PageTrain {
    std::string number;
    std::string kind;
    std::string from;
    std::string to;
    std::string arrival;
    std::string departure;
    int start_minute = 0;
    int end_minute = 0;
};

// The search page of `station` laid out as generate_page's, listing `trains` in the order given.
QByteArray station_page(std::string_view station, const std::vector<PageTrain>& trains,
                        PageEncoding encoding = PageEncoding::Utf8);

} // namespace ostrel::bench
