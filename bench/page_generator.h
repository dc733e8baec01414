// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <cstdint>
#include <string_view>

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

} // namespace ostrel::bench
