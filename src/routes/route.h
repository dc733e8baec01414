// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// "----": how the pages write a time the train does not have (到点 where it starts, 开点 where it ends).
inline constexpr std::string_view kNoTime = "----";

// One station of a train's run.
struct RouteStop {
    std::string station;
    // The number the station's page lists it under: the earlier one where the page lists both, "K1/K4" where the
    // page prints both so.
    std::string train_no;
    std::string arrival; // "HH:MM" or "----", as the page writes it
    std::string departure;
    // Minutes from midnight of the day the run starts; nothing for a time the train does not have (or an
    // unreadable one). Where neither end of the run was read, day 0 is the day of the first call seen.
    std::optional<int> arrival_at;
    std::optional<int> departure_at;

    // Days after the start: of the arrival, or of the departure where there is no arrival (0, 1, ...).
    int day() const;
    // Minutes between arrival and departure; nothing where the train has only one of them.
    std::optional<int> dwell() const;

    bool operator==(const RouteStop&) const = default;
};

// One train's run as a set of station reads shows it.
struct Route {
    std::string train_no;      // the number it starts under
    std::string start_station; // as most pages name it
    std::string end_station;
    std::vector<RouteStop> stops; // in order along the run; only the calls that fit one consistent order
    // A train under two numbers: the number it continues under and the station where it changes; empty otherwise.
    std::string second_no;
    std::string change_station;
    // Every inconsistency met, each a sentence naming the number, as "G123：始发站在北京西与天津的页面上不同".
    std::vector<std::string> problems;
    // The calls `stops` could not place (no readable time, times that fit no one order, a day that cannot be
    // told), as their pages give them, minutes unset, in code-point order of station; each is named in `problems`.
    std::vector<RouteStop> unplaced;

    // "K1234" or "K1234/K1235".
    std::string numbers() const;
    // Whether the run was seen beyond one station.
    bool known_beyond(std::string_view station) const;
    // Index of the station's stop, or nothing.
    std::optional<std::size_t> stop_at(std::string_view station) const;

    bool operator==(const Route&) const = default;
};

} // namespace ostrel
