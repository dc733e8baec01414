// SPDX-License-Identifier: MIT
#pragma once

#include "archive/archive.h"
#include "routes/route_book.h"

#include <QString>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

// Routes rebuilt from the archive when asked: from one sweep's reads, or from every station's latest stored read.
// Only the calls a question needs are fetched (one train's come through the archive's index by number), so an
// answer costs about the same in a sweep of ten stations or of three thousand.
class StoredRoutes {
public:
    // sweep: nothing for every station's latest stored read.
    StoredRoutes(Archive& archive, std::optional<SweepInfo> sweep);

    // The latest sweep holding calls of the number, if any.
    static std::optional<SweepInfo> latest_sweep_with(Archive& archive, const std::string& train_no, QString& error);

    // A route and where it came from: a sweep's name, or empty for every station's latest stored read.
    struct Found {
        std::optional<Route> route;
        QString sweep;
    };
    // The train's route from the latest sweep that holds the number, else from every station's latest stored read.
    static Found latest_route(Archive& archive, const std::string& train_no, QString& error);

    // The train's route, joined with its other number when it runs under two; nothing when no call has the number
    // or the archive fails (then `error` says why).
    std::optional<Route> route(const std::string& train_no, QString& error);
    // The routes of every train that may call at `from` and later at `to`, for trains_between.
    std::optional<RouteBook> routes_between(const std::string& from, const std::string& to, QString& error);
    // The routes of every train seen at `at_least` of `stations` (and of those asked for before), by their pages,
    // with the trains that may change number between two of them: each station's numbers are fetched once, so a
    // line can be asked for station by station. Nothing when the archive fails.
    std::optional<RouteBook> routes_calling_at(const std::vector<std::string>& stations, std::size_t at_least,
                                               QString& error);
    // Whether the station has a read here, of those asked about so far.
    bool was_read(const std::string& station) const { return read_stations_.count(station) > 0; }

private:
    bool fetch(const std::set<std::string>& numbers, QString& error);
    // The records of the station's read in the sweep (or its latest), empty when it has none.
    std::optional<std::vector<TrainRecord>> station_records(const std::string& station, QString& error);
    std::optional<std::vector<TrainRecord>> stored_records(const std::string& station, QString& error);
    bool fetch_other_halves(const RouteBook& book, QString& error);
    bool fetch_line_runs(const RouteBook& book, QString& error);
    std::optional<RouteBook> book_of(const std::set<std::string>& numbers, QString& error);

    Archive& archive_;
    std::optional<SweepInfo> sweep_;
    std::set<std::string> fetched_;
    std::vector<StationCall> calls_;
    std::optional<std::map<std::string, qint64>> sweep_reads_; // station to its read in the sweep, once asked
    std::map<std::string, std::vector<TrainRecord>> records_;  // by station, once read
    std::set<std::string> read_stations_;
    std::map<std::string, std::set<std::string>> seen_at_; // number to the stations asked about that list it
};

} // namespace ostrel
