// SPDX-License-Identifier: MIT
#include "network_generator.h"

#include "lookup/schedule_parser.h"
#include "random.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

namespace ostrel::bench {

namespace {

// Makes a railway from one seeded random stream and derives from it the views that reading and
// rebuilding are measured against. generate_network() shuffles the station names, then has one
// TrainMaker produce the trains; the maker remembers which numbers are used and which stations lie
// on no line. Times stay whole minutes counted from the start day's midnight, and only
// network_time() folds them into a time of day. station_rows() turns the trains into page rows,
// network_calls() flattens those rows into records, and route_of() gives the expected route of a
// single train.
constexpr int kDay = 24 * 60;

constexpr std::array<std::string_view, 48> kSyllables = {
    "安", "宝", "昌", "成", "大", "德", "东", "丰", "福", "广", "海", "汉", "合", "河", "湖", "华",
    "怀", "黄", "吉", "江", "金", "锦", "静", "康", "兰", "乐", "临", "龙", "梅", "宁", "平", "清",
    "庆", "山", "深", "胜", "泰", "天", "通", "武", "溪", "新", "阳", "宜", "永", "玉", "云", "州"};
constexpr std::array<std::string_view, 5> kSuffixes = {"", "东", "西", "南", "北"};

struct Kind {
    std::string_view prefix;
    std::string_view name;
    // The highest number drawn for the kind; draws run from 1 to this, both included.
    int numbers;
};
// The order matters, because the makers choose kinds by index: day_train() takes 0 or 1,
// long_run() 2, line_run() 2 or 3, and kRenumberedKind is 4.
constexpr std::array<Kind, 6> kKinds = {{
    {"G", "高速", 9000},
    {"D", "动车", 9000},
    {"Z", "直达特快", 400},
    {"T", "特快", 400},
    {"K", "快速", 1800},
    {"", "普快", 8000},
}};
constexpr Kind kRenumberedKind = kKinds[4];

std::vector<std::string> station_names(Random& random, int count)
{
    // 48 syllables in ordered pairs of two different ones give 48 * 47 = 2256 names, and five
    // suffixes make 11280, the most stations a network can have. A suffixed name is one character
    // longer than a bare one, so no two are equal.
    std::vector<std::string> names;
    for (std::string_view suffix : kSuffixes) {
        for (std::string_view a : kSyllables) {
            for (std::string_view b : kSyllables) {
                if (a != b)
                    names.push_back(std::string(a) + std::string(b) + std::string(suffix));
            }
        }
    }
    if (count > static_cast<int>(names.size()))
        throw std::invalid_argument("more stations than generated names");
    // The full list is shuffled before it is cut, so the kept names mix all suffixes, and with the
    // same seed a smaller count gives the first names of a larger one.
    for (std::size_t i = names.size(); i > 1; --i)
        std::swap(names[i - 1], names[static_cast<std::size_t>(random.below(static_cast<int>(i)))]);
    names.resize(static_cast<std::size_t>(count));
    return names;
}

class TrainMaker {
public:
    TrainMaker(Random& random, const std::vector<std::string>& stations, const NetworkOptions& options)
        : random_(random), stations_(stations), options_(options)
    {
        for (std::size_t i = 0; i < stations.size(); ++i)
            free_.push_back(i);
    }

    NetworkTrain ordinary()
    {
        NetworkTrain train = numbered(static_cast<std::size_t>(random_.below(static_cast<int>(kKinds.size()))));
        const int stops = random_.between(options_.min_stops, options_.max_stops);
        // Legs short enough that the run ends within 22 hours.
        const int longest_leg = std::clamp(1200 / std::max(stops - 1, 1), 20, 150);
        int clock = random_.below(kDay);
        for (const std::string& station : distinct_stations(stops)) {
            train.stops.push_back({station, clock, clock});
            // The start's departure is its only time, and lies in the first day.
            if (train.stops.size() > 1)
                train.stops.back().departure += random_.between(1, 12);
            clock = train.stops.back().departure + random_.between(10, longest_leg);
        }
        // Only after the loop, which still needs the last stop's departure to advance the clock.
        close_ends(train);
        return train;
    }

    NetworkTrain renumbered()
    {
        // The change must fall strictly between the ends, so a run of two stops is drawn again.
        // The number ordinary() gave is replaced below but stays reserved in numbers_.
        NetworkTrain train = ordinary();
        while (train.stops.size() < 3)
            train = ordinary();
        const Kind& kind = kRenumberedKind;
        int base = 0;
        int attempts = 0;
        do {
            if (++attempts > 10000)
                throw std::invalid_argument("more trains under two numbers than free pairs of numbers");
            // An even number and the odd one after it: with 1800 numbers below(899) gives 0 to
            // 898, so base runs from 2 to 1798 and base + 1 stays within the kind.
            base = 2 * (1 + random_.below(kind.numbers / 2 - 1));
        } while (taken(kind, base) || taken(kind, base + 1));
        train.number = number(kind, base);
        train.second_number = number(kind, base + 1);
        train.kind = kind.name;
        // From the second stop to the last but one; with three stops it can only be 1.
        train.change_stop = static_cast<std::size_t>(random_.between(1, static_cast<int>(train.stops.size()) - 2));
        return train;
    }

    // 26 to 40 hours: the one call between the ends comes once the clock has passed the end's arrival time, within
    // the first 24 hours.
    NetworkTrain long_run()
    {
        NetworkTrain train = numbered(2);
        const int length = random_.between(26 * 60, 40 * 60);
        const std::vector<std::string> stations = distinct_stations(3);
        const int start = random_.below(kDay);
        train.stops.push_back({stations[0], -1, start});
        // A 30 hour run (1800) starting at 08:00 (480) ends at 14:00 the next day. The call is
        // then 390 to 1380 minutes after the start, from 14:30 that day to 07:00 the next: at
        // least 30 minutes past the end's time of day and an hour short of a full day.
        const int call = start + random_.between(length - kDay + 30, kDay - 60);
        train.stops.push_back({stations[1], call, call + 5});
        train.stops.push_back({stations[2], start + length, -1});
        return train;
    }

    // A line of stations no ordinary train calls at: its day trains (when served) and its two long runs.
    std::vector<NetworkTrain> line(bool served)
    {
        std::vector<std::string> stations = line_stations();
        std::vector<NetworkTrain> trains;
        for (int way = 0; way < 2; ++way) {
            if (served) {
                // Windows of four stations that advance by two, so neighbouring trains share two
                // stations and their orders link up along the line. With 12 stations the windows
                // are 0-3, 2-5, 4-7, 6-9, 8-11 and the short 10-11.
                for (std::size_t first = 0; first + 1 < stations.size(); first += 2) {
                    const std::size_t last = std::min(first + 3, stations.size() - 1);
                    trains.push_back(day_train(
                        {stations.begin() + static_cast<long>(first), stations.begin() + static_cast<long>(last) + 1}));
                }
            }
            trains.push_back(line_run(stations, !served));
            // The second pass then builds the same pattern in the opposite direction.
            std::reverse(stations.begin(), stations.end());
        }
        return trains;
    }

private:
    std::vector<std::string> line_stations()
    {
        // Checked for each line before it takes its stations: at least max_stops must stay in
        // free_, or distinct_stations() could not find enough different ones for an ordinary train
        // and would loop without end.
        if (static_cast<int>(free_.size()) < options_.line_stations + options_.max_stops)
            throw std::invalid_argument("too few stations for the lines and a train's stops besides");
        std::vector<std::string> stations;
        for (int i = 0; i < options_.line_stations; ++i) {
            // The draw is a position in free_, whose entry is the index into stations_. Erasing it
            // keeps the station off later lines and off trains built from distinct_stations().
            const auto pick = static_cast<std::size_t>(random_.below(static_cast<int>(free_.size())));
            stations.push_back(stations_[free_[pick]]);
            free_.erase(free_.begin() + static_cast<long>(pick));
        }
        return stations;
    }

    NetworkTrain day_train(const std::vector<std::string>& stations)
    {
        NetworkTrain train = numbered(static_cast<std::size_t>(random_.below(2)));
        int clock = random_.below(kDay);
        for (const std::string& station : stations) {
            train.stops.push_back({station, clock, clock + random_.between(1, 12)});
            clock = train.stops.back().departure + random_.between(20, 120);
        }
        close_ends(train);
        return train;
    }

    // 50 to 66 hours end to end (legs of 50 to 58 hours' share, up to half an hour more each, and the stops),
    // within the 72 hours a route is read to.
    NetworkTrain line_run(const std::vector<std::string>& stations, bool lonely)
    {
        NetworkTrain train = numbered(2 + static_cast<std::size_t>(random_.below(2)));
        train.lonely = lonely;
        const int legs = static_cast<int>(stations.size()) - 1;
        // The + 1 makes up for the division rounding down: over 11 legs a draw of 3000 gives 272 +
        // 1 = 273, and 11 * 273 = 3003 is not below the draw. generate_network() insists on two
        // stations per line, so legs is at least 1.
        const int leg = random_.between(50 * 60, 58 * 60) / legs + 1;
        int clock = random_.below(kDay);
        for (const std::string& station : stations) {
            train.stops.push_back({station, clock, clock + random_.between(2, 10)});
            clock = train.stops.back().departure + leg + random_.between(0, 30);
        }
        close_ends(train);
        return train;
    }

private:
    // A free number of the kind, or of the next kinds when it has (nearly) none left.
    NetworkTrain numbered(std::size_t kind_index)
    {
        // Starts at the wanted kind and wraps round, so index 4 tries K, the unprefixed kind, G,
        // D, Z, T. After 64 taken draws a kind is passed over even if a few of its numbers are
        // free.
        for (std::size_t k = 0; k < kKinds.size(); ++k) {
            const Kind& kind = kKinds[(kind_index + k) % kKinds.size()];
            for (int attempt = 0; attempt < 64; ++attempt) {
                const int n = 1 + random_.below(kind.numbers);
                if (!taken(kind, n)) {
                    NetworkTrain train;
                    train.number = number(kind, n);
                    train.kind = kind.name;
                    return train;
                }
            }
        }
        throw std::invalid_argument("more trains than train numbers");
    }

    // Also reserves the number it formats, so callers test taken() first.
    std::string number(const Kind& kind, int n)
    {
        std::string text = std::string(kind.prefix) + std::to_string(n);
        numbers_.insert(text);
        return text;
    }
    bool taken(const Kind& kind, int n) const { return numbers_.count(std::string(kind.prefix) + std::to_string(n)); }

    // Of the stations no line holds.
    std::vector<std::string> distinct_stations(int count)
    {
        // Draws again on a repeat. Names stay in the order drawn, which becomes the calling order,
        // and free_ must hold at least `count` stations for the loop to end.
        std::set<std::size_t> picked;
        std::vector<std::string> names;
        while (static_cast<int>(names.size()) < count) {
            const auto i = free_[static_cast<std::size_t>(random_.below(static_cast<int>(free_.size())))];
            if (picked.insert(i).second)
                names.push_back(stations_[i]);
        }
        return names;
    }

    static void close_ends(NetworkTrain& train)
    {
        train.stops.front().arrival = -1;
        train.stops.back().departure = -1;
    }

    // Shared with station_names() and held by reference, like the next two, so all three must
    // outlive the maker. An added or reordered draw changes what later draws give for the same
    // seed.
    Random& random_;
    const std::vector<std::string>& stations_;
    const NetworkOptions& options_;
    // Every number formatted so far, prefix included, so G12 and D12 do not clash; nothing is
    // removed.
    std::unordered_set<std::string> numbers_;
    std::vector<std::size_t> free_; // the stations not on a line
};

// The ends named are those of the whole run, whichever of its numbers the row carries; only the
// two time texts belong to this stop. The values follow PageTrain's field order.
PageTrain row(const NetworkTrain& train, const std::string& number, const NetworkStop& stop)
{
    return {number,
            train.kind,
            train.stops.front().station,
            train.stops.back().station,
            network_time(stop.arrival),
            network_time(stop.departure),
            train.stops.front().departure,
            train.stops.back().arrival};
}

} // namespace

std::string network_time(int minutes)
{
    if (minutes < 0)
        return "----";
    char text[6];
    // The day is dropped: 1530 gives 1530 % 1440 / 60 = 1 and 1530 % 60 = 30, so "01:30".
    std::snprintf(text, sizeof text, "%02d:%02d", minutes % kDay / 60, minutes % 60);
    return text;
}

Network generate_network(const NetworkOptions& options)
{
    // Trains draw distinct stations, so the longest one must fit the network; the two ends need a
    // stop each.
    if (options.stations < options.max_stops || options.min_stops < 2 || options.max_stops < options.min_stops)
        throw std::invalid_argument("a network needs at least as many stations as a train's stops, and two stops");
    if (options.lines + options.lonely_lines > 0 && options.line_stations < 2)
        throw std::invalid_argument("a line needs two stations");
    Random random(options.seed);
    Network network;
    network.stations = station_names(random, options.stations);
    TrainMaker maker(random, network.stations, options);
    // The lines first, so that ordinary trains keep off their stations.
    std::vector<NetworkTrain> line_trains;
    for (int i = 0; i < options.lines + options.lonely_lines; ++i) {
        std::vector<NetworkTrain> trains = maker.line(i < options.lines);
        line_trains.insert(line_trains.end(), trains.begin(), trains.end());
    }
    // The stored order is renumbered trains, long runs, line trains, ordinary ones.
    // make_network.cpp relies on it when it prints the first train, the one at index `renumbered`
    // and the last as examples of each kind.
    for (int i = 0; i < options.renumbered; ++i)
        network.trains.push_back(maker.renumbered());
    for (int i = 0; i < options.long_runs; ++i)
        network.trains.push_back(maker.long_run());
    network.trains.insert(network.trains.end(), line_trains.begin(), line_trains.end());
    // The special trains count towards the total and are not cut if they exceed it. The default
    // options make 20 + 5 + 14 of them, leaving 2961 ordinary ones.
    while (static_cast<int>(network.trains.size()) < options.trains)
        network.trains.push_back(maker.ordinary());
    return network;
}

std::map<std::string, std::vector<PageTrain>> station_rows(const Network& network)
{
    std::map<std::string, std::vector<PageTrain>> rows;
    // Gives a station where no train calls an empty list instead of no entry.
    for (const std::string& station : network.stations)
        rows[station];
    for (const NetworkTrain& train : network.trains) {
        for (std::size_t i = 0; i < train.stops.size(); ++i) {
            const NetworkStop& stop = train.stops[i];
            // With five stops and change_stop 2, stops 0 to 2 are listed under the first number
            // and 2 to 4 under the second: six rows, two of them at the change.
            const bool second = !train.second_number.empty() && i >= train.change_stop;
            if (!second || i == train.change_stop)
                rows[stop.station].push_back(row(train, train.number, stop));
            if (second)
                rows[stop.station].push_back(row(train, train.second_number, stop));
        }
    }
    return rows;
}

std::vector<StationCall> network_calls(const Network& network)
{
    std::vector<StationCall> calls;
    for (const auto& [station, rows] : station_rows(network)) {
        for (const PageTrain& r : rows) {
            const std::string_view type = class_train(r.from, r.to, station);
            calls.push_back({station, {r.number, std::string(type), r.from, r.to, r.arrival, r.departure}});
        }
    }
    return calls;
}

Route route_of(const NetworkTrain& train)
{
    Route route;
    route.train_no = train.number;
    route.second_no = train.second_number;
    route.start_station = train.stops.front().station;
    route.end_station = train.stops.back().station;
    if (!train.second_number.empty())
        route.change_station = train.stops[train.change_stop].station;
    for (std::size_t i = 0; i < train.stops.size(); ++i) {
        const NetworkStop& s = train.stops[i];
        RouteStop stop;
        stop.station = s.station;
        // Where the number changes the stop keeps the number the train came in under.
        stop.train_no = !train.second_number.empty() && i > train.change_stop ? train.second_number : train.number;
        stop.arrival = network_time(s.arrival);
        stop.departure = network_time(s.departure);
        // The minute fields keep the day that the text loses, 1530 beside "01:30", and stay unset
        // where the text is "----".
        if (s.arrival >= 0)
            stop.arrival_at = s.arrival;
        if (s.departure >= 0)
            stop.departure_at = s.departure;
        route.stops.push_back(stop);
    }
    return route;
}

std::optional<NetworkOptions> network_size_options(char** argv)
{
    NetworkOptions options;
    try {
        // Reads three arguments without a count, so the caller checks argc first.
        options.stations = std::stoi(argv[1]);
        options.trains = std::stoi(argv[2]);
        options.max_stops = std::stoi(argv[3]);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // 40 gives 20, and 3 gives 2 rather than 1, as generate_network() refuses fewer than two
    // stops.
    options.min_stops = std::max(2, options.max_stops / 2);
    return options;
}

} // namespace ostrel::bench
