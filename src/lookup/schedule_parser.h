// SPDX-License-Identifier: MIT
#pragma once

#include "model/train_record.h"

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

enum class ParseOutcome { Parsed, NoTable, Failed };

struct ParseResult {
    ParseOutcome outcome = ParseOutcome::Failed;
    std::vector<TrainRecord> records; // filled only when Parsed (may be empty)
    std::string error;                // short English reason when Failed (tests and debugging only)
};

// Reads the timetable out of the station search page from the tree a browser would build (the HTML standard's tree
// construction, scripting off): the first table's rows after its heading row, cells 0, 2, 7, 5 and 6 of each. A
// short row fails the whole parse rather than give a shorter list, and so does a page whose tree would cost more
// time or memory than allowed (see TreeBudget).
// html_utf8: the page already decoded to UTF-8. station_name: as typed, untrimmed, UTF-8.
ParseResult parse_schedule_page(std::string_view html_utf8, std::string_view station_name);

// The same, always from the tree: what every other way of reading a page must agree with.
ParseResult parse_schedule_tree(std::string_view html_utf8, std::string_view station_name);

// Trims Unicode white space (U+00A0 and U+3000 included, zero-width space not) and U+FEFF at both ends.
std::string_view trim_unicode_space(std::string_view text);

// "始发车", "终到车" or "过路车" by exact byte-wise comparison; a train that starts and ends here starts here.
std::string_view class_train(std::string_view start_station, std::string_view end_station,
                             std::string_view station_name);

} // namespace ostrel
