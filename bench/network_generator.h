// SPDX-License-Identifier: MIT
#pragma once

#include "model/station_call.h"
#include "page_generator.h"
#include "routes/route.h"

#include <QByteArray>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::bench {

struct NetworkOptions {
    std::uint64_t seed = 20261214;
    int stations = 300;
    int trains = 3000;
    int min_stops = 4;
    int max_stops = 16;
    // Trains that change number on the way (K1234 to K1235), listed under both numbers where they change.
    int renumbered = 20;
    // Runs of 26 to 40 hours with one call between the ends, after the clock has passed the end's arrival: its times
    // alone settle its day.
    int long_runs = 5;
    // Lines of `line_stations` stations of their own, each served by day trains over four stations at a time both
    // ways, and end to end by two runs of 50 to 66 hours, one each way, calling everywhere and so at every hour, the
    // hours before the end's arrival of the day included: only the day trains' order settles their days.
    int lines = 1;
    int line_stations = 12;
    // Lines like those served only by their two long runs.
    int lonely_lines = 0;
};

// One call of a generated train. Minutes after midnight of the day the run starts; -1 for none (the start's arrival,
// the end's departure).
struct NetworkStop {
    std::string station;
    int arrival = -1;
    int departure = -1;
};

struct NetworkTrain {
    std::string number;
    std::string second_number; // empty, or the number it carries from stops[change_stop] on
    std::size_t change_stop = 0;
    std::string kind;
    std::vector<NetworkStop> stops;
    bool lonely = false; // a long run on a line no other train serves: what its route may leave unsure
};

// A railway made up to a given size: every train's run consistent, some past midnight, some over a day long, some
// under two numbers. The same options always give the same network.
struct Network {
    std::vector<std::string> stations; // distinct Chinese names, in the order made
    std::vector<NetworkTrain> trains;
};

Network generate_network(const NetworkOptions& options);

// STATIONS TRAINS MAX_STOPS as the tools that store a generated network take them, from argv[1] on (at least a
// stop in two); nothing when one is not a number.
std::optional<NetworkOptions> network_size_options(char** argv);

// "HH:MM" of a minute count, "----" for -1.
std::string network_time(int minutes);

// Every station's rows as its page lists them, by station; a train under two numbers is listed under both where it
// changes.
std::map<std::string, std::vector<PageTrain>> station_rows(const Network& network);
// The records a read of each station's page gives, without making and parsing the page.
std::vector<StationCall> network_calls(const Network& network);

// The route a generated train is to be rebuilt as, with no problem (a lonely run's may leave calls unsure).
Route route_of(const NetworkTrain& train);

} // namespace ostrel::bench
