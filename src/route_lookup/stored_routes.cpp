// SPDX-License-Identifier: MIT
#include "route_lookup/stored_routes.h"

#include <algorithm>

namespace ostrel {

namespace {

// A number seen where its train starts but not where it ends, or the other way: it may run on under another.
bool half_seen(const Route& route)
{
    return route.second_no.empty() &&
           route.stop_at(route.start_station).has_value() != route.stop_at(route.end_station).has_value();
}

std::set<std::string> numbers_in(const std::vector<TrainRecord>& records)
{
    std::set<std::string> numbers;
    for (const TrainRecord& r : records)
        numbers.insert(r.train_no);
    return numbers;
}

} // namespace

StoredRoutes::StoredRoutes(Archive& archive, std::optional<SweepInfo> sweep) : archive_(archive), sweep_(sweep) {}

std::optional<SweepInfo> StoredRoutes::latest_sweep_with(Archive& archive, const std::string& train_no, QString& error)
{
    std::vector<SweepInfo> sweeps = archive.sweeps(error);
    for (auto it = sweeps.rbegin(); it != sweeps.rend() && error.isEmpty(); ++it) {
        if (!archive.sweep_calls(it->id, train_no, error).empty())
            return *it;
    }
    return std::nullopt;
}

StoredRoutes::Found StoredRoutes::latest_route(Archive& archive, const std::string& train_no, QString& error)
{
    const std::optional<SweepInfo> sweep = latest_sweep_with(archive, train_no, error);
    if (!error.isEmpty())
        return {};
    StoredRoutes routes(archive, sweep);
    return {routes.route(train_no, error), sweep ? sweep->name : QString()};
}

bool StoredRoutes::fetch(const std::set<std::string>& numbers, QString& error)
{
    for (const std::string& number : numbers) {
        if (!fetched_.insert(number).second)
            continue;
        std::vector<StationCall> calls =
            sweep_ ? archive_.sweep_calls(sweep_->id, number, error) : archive_.latest_calls(number, error);
        if (!error.isEmpty())
            return false;
        calls_.insert(calls_.end(), std::make_move_iterator(calls.begin()), std::make_move_iterator(calls.end()));
    }
    return true;
}

std::optional<std::vector<TrainRecord>> StoredRoutes::station_records(const std::string& station, QString& error)
{
    if (const auto known = records_.find(station); known != records_.end())
        return known->second;
    auto records = stored_records(station, error);
    if (records)
        records_[station] = *records;
    return records;
}

std::optional<std::vector<TrainRecord>> StoredRoutes::stored_records(const std::string& station, QString& error)
{
    const QString name = QString::fromStdString(station);
    qint64 read_id = 0;
    if (sweep_) {
        if (!sweep_reads_) {
            sweep_reads_.emplace();
            for (const SweepStation& s : archive_.sweep_stations(sweep_->id, error)) {
                if (s.state == SweepState::Done)
                    (*sweep_reads_)[s.station.toStdString()] = s.read_id;
            }
        }
        const auto found = sweep_reads_->find(station);
        read_id = found == sweep_reads_->end() ? 0 : found->second;
    } else {
        const std::vector<StoredRead> reads = archive_.reads(name, error);
        read_id = reads.empty() ? 0 : reads.front().id;
    }
    if (!error.isEmpty())
        return std::nullopt;
    if (read_id == 0)
        return std::vector<TrainRecord>{};
    read_stations_.insert(station);
    std::optional<ArchivedRead> read = archive_.read(read_id, error);
    if (!read)
        return std::nullopt;
    return std::move(read->records);
}

// A train under two numbers is seen under the first where it starts and the second where it ends, so the pages of
// those two stations name every number it could be joined with.
bool StoredRoutes::fetch_other_halves(const RouteBook& book, QString& error)
{
    std::set<std::string> others;
    for (const Route& route : book.routes()) {
        if (!half_seen(route))
            continue;
        for (const std::string* station : {&route.start_station, &route.end_station}) {
            const auto records = station_records(*station, error);
            if (!records)
                return false;
            for (const TrainRecord& r : *records) {
                if (r.start_station == route.start_station && r.end_station == route.end_station)
                    others.insert(r.train_no);
            }
        }
    }
    return fetch(others, error);
}

// A run over a day that its times leave unsure is ordered by the trains seen at two of its stations, so their calls
// are fetched too: the pages of its own stations name them, and no other train's run can order its stations.
bool StoredRoutes::fetch_line_runs(const RouteBook& book, QString& error)
{
    std::set<std::string> numbers;
    for (const Route& route : book.routes()) {
        if (route.unplaced.empty())
            continue;
        std::set<std::string> stations;
        for (const auto* stops : {&route.stops, &route.unplaced}) {
            for (const RouteStop& stop : *stops)
                stations.insert(stop.station);
        }
        std::map<std::string, int> seen_at;
        for (const std::string& station : stations) {
            const auto records = station_records(station, error);
            if (!records)
                return false;
            for (const std::string& number : numbers_in(*records)) {
                if (++seen_at[number] == 2)
                    numbers.insert(number);
            }
        }
    }
    return fetch(numbers, error);
}

std::optional<RouteBook> StoredRoutes::book_of(const std::set<std::string>& numbers, QString& error)
{
    if (!fetch(numbers, error))
        return std::nullopt;
    RouteBook book = build_routes(calls_);
    const std::size_t before = fetched_.size();
    if (!fetch_other_halves(book, error) || !fetch_line_runs(book, error))
        return std::nullopt;
    if (fetched_.size() == before)
        return book;
    return build_routes(calls_);
}

std::optional<Route> StoredRoutes::route(const std::string& train_no, QString& error)
{
    const auto book = book_of({train_no}, error);
    if (!book)
        return std::nullopt;
    const Route* route = book->find(train_no);
    if (!route)
        return std::nullopt;
    return *route;
}

std::optional<RouteBook> StoredRoutes::routes_between(const std::string& from, const std::string& to, QString& error)
{
    const auto at_from = station_records(from, error);
    const auto at_to = at_from ? station_records(to, error) : std::nullopt;
    if (!at_to)
        return std::nullopt;
    // Trains seen at both under one number, and those seen at each under another with the same start and end: one
    // train may change number between them.
    std::set<std::string> numbers;
    const std::set<std::string> to_numbers = numbers_in(*at_to);
    std::set<std::pair<std::string, std::string>> to_ends;
    for (const TrainRecord& r : *at_to)
        to_ends.insert({r.start_station, r.end_station});
    std::set<std::pair<std::string, std::string>> crossing;
    for (const TrainRecord& r : *at_from) {
        if (to_numbers.count(r.train_no))
            numbers.insert(r.train_no);
        else if (to_ends.count({r.start_station, r.end_station})) {
            crossing.insert({r.start_station, r.end_station});
            numbers.insert(r.train_no);
        }
    }
    for (const TrainRecord& r : *at_to) {
        if (crossing.count({r.start_station, r.end_station}))
            numbers.insert(r.train_no);
    }
    return book_of(numbers, error);
}

std::optional<RouteBook> StoredRoutes::routes_calling_at(const std::vector<std::string>& stations, std::size_t at_least,
                                                         QString& error)
{
    // Numbers seen at one station each under the same start and end: one train may change number between them.
    std::map<std::pair<std::string, std::string>, std::set<std::string>> by_ends;
    for (const std::string& station : stations) {
        const auto records = station_records(station, error);
        if (!records)
            return std::nullopt;
        for (const TrainRecord& r : *records)
            seen_at_[r.train_no].insert(station);
    }
    std::set<std::string> numbers;
    for (const auto& [number, at] : seen_at_) {
        if (at.size() >= at_least)
            numbers.insert(number);
    }
    if (at_least > 1) {
        for (const auto& [station, records] : records_) {
            for (const TrainRecord& r : records) {
                const auto seen = seen_at_.find(r.train_no);
                if (seen != seen_at_.end() && seen->second.size() < at_least)
                    by_ends[{r.start_station, r.end_station}].insert(r.train_no);
            }
        }
        for (const auto& [ends, halves] : by_ends) {
            if (halves.size() > 1)
                numbers.insert(halves.begin(), halves.end());
        }
    }
    return book_of(numbers, error);
}

} // namespace ostrel
