// SPDX-License-Identifier: MIT
#include "diagram/line_finder.h"

#include "model/text_order.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

namespace ostrel::diagram {

namespace {

using Ranks = std::unordered_map<std::string, std::size_t>;

Ranks ranks_of(const std::vector<std::string>& stations)
{
    Ranks ranks;
    for (std::size_t i = 0; i < stations.size(); ++i)
        ranks.emplace(stations[i], i);
    return ranks;
}

// The indexes of the route's stops at stations of the line.
std::vector<std::size_t> calls_on(const Route& route, const Ranks& ranks)
{
    std::vector<std::size_t> calls;
    for (std::size_t i = 0; i < route.stops.size(); ++i) {
        if (ranks.count(route.stops[i].station))
            calls.push_back(i);
    }
    return calls;
}

bool runs_down(const Route& route, const std::vector<std::size_t>& calls, const Ranks& ranks)
{
    const std::size_t last = ranks.size() - 1;
    std::optional<std::size_t> at_from, at_to;
    int down = 0;
    int up = 0;
    for (std::size_t k = 0; k < calls.size(); ++k) {
        const std::size_t rank = ranks.at(route.stops[calls[k]].station);
        if (rank == 0 && !at_from)
            at_from = k;
        if (rank == last && !at_to)
            at_to = k;
        if (k > 0)
            (rank > ranks.at(route.stops[calls[k - 1]].station) ? down : up) += 1;
    }
    if (at_from && at_to)
        return *at_from < *at_to;
    return down >= up;
}

// What the trains say of a station off the line, by the ranks of line stations.
struct Sightings {
    double key_sum = 0; // between two of a train's calls on the line: where
    int keys = 0;
    std::set<std::size_t> follows, precedes;     // read in the line's direction
    std::set<std::size_t> own_after, own_before; // by a train whose direction is not known
};

class Finder {
public:
    Finder(const Ranks& ranks) : ranks_(ranks), last_(ranks.size() - 1) {}

    void look_at(const Route& route)
    {
        const std::vector<std::size_t> calls = calls_on(route, ranks_);
        if (calls.size() >= 2)
            look_at_crossing(route, calls);
        else if (calls.size() == 1)
            look_at_touching(route, calls.front());
    }

    // Each station found, with where it goes among the ranks: those a train calls at between two line stations
    // first, and only when there are none, those chained in. Until the stations trains call at between are all
    // known, a branch's trains can look like a chain between the line's far ends.
    std::vector<std::pair<double, std::string>> found() const
    {
        std::vector<std::pair<double, std::string>> between;
        std::vector<std::pair<double, std::string>> chained;
        for (const auto& [station, seen] : seen_) {
            if (seen.keys > 0)
                between.emplace_back(seen.key_sum / seen.keys, station);
            else if (const auto key = chain(seen))
                chained.emplace_back(*key, station);
        }
        return between.empty() ? chained : between;
    }

private:
    void look_at_crossing(const Route& route, const std::vector<std::size_t>& calls)
    {
        const bool down = runs_down(route, calls, ranks_);
        for (std::size_t k = 0; k + 1 < calls.size(); ++k) {
            const double from = static_cast<double>(rank(route, calls[k]));
            const double to = static_cast<double>(rank(route, calls[k + 1]));
            const std::size_t gap = calls[k + 1] - calls[k];
            for (std::size_t i = calls[k] + 1; i < calls[k + 1]; ++i) {
                Sightings& seen = seen_[route.stops[i].station];
                seen.key_sum += from + (to - from) * static_cast<double>(i - calls[k]) / static_cast<double>(gap);
                ++seen.keys;
            }
        }
        const std::size_t first = rank(route, calls.front());
        const std::size_t last = rank(route, calls.back());
        for (std::size_t i = 0; i < calls.front(); ++i)
            (down ? seen_[route.stops[i].station].precedes : seen_[route.stops[i].station].follows).insert(first);
        for (std::size_t i = calls.back() + 1; i < route.stops.size(); ++i)
            (down ? seen_[route.stops[i].station].follows : seen_[route.stops[i].station].precedes).insert(last);
    }

    void look_at_touching(const Route& route, std::size_t call)
    {
        const std::size_t at = rank(route, call);
        for (std::size_t i = 0; i < route.stops.size(); ++i) {
            if (i == call)
                continue;
            Sightings& seen = seen_[route.stops[i].station];
            if (at == 0)
                seen.follows.insert(at);
            else if (at == last_)
                seen.precedes.insert(at);
            else
                (i < call ? seen.own_before : seen.own_after).insert(at);
        }
    }

    std::optional<double> chain(const Sightings& seen) const
    {
        // Reached from A and leaving for a later B: the latest such A, and the first B after it.
        for (auto a = seen.follows.rbegin(); a != seen.follows.rend(); ++a) {
            const auto b = seen.precedes.upper_bound(*a);
            if (b != seen.precedes.end())
                return (static_cast<double>(*a) + static_cast<double>(*b)) / 2;
        }
        for (const std::size_t a : seen.own_after) {
            for (const std::size_t b : seen.own_before) {
                if (a != b)
                    return (static_cast<double>(a) + static_cast<double>(b)) / 2;
            }
        }
        return std::nullopt;
    }

    std::size_t rank(const Route& route, std::size_t stop) const { return ranks_.at(route.stops[stop].station); }

    const Ranks& ranks_;
    std::size_t last_;
    std::map<std::string, Sightings> seen_;
};

// The stations by their keys: those already on the line at their ranks, the new ones between.
std::vector<std::string> merged(const std::vector<std::string>& line, std::vector<std::pair<double, std::string>> found)
{
    for (std::size_t i = 0; i < line.size(); ++i)
        found.emplace_back(static_cast<double>(i), line[i]);
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> stations;
    for (auto& [key, station] : found)
        stations.push_back(std::move(station));
    return stations;
}

// Hands `step` each train's consecutive calls on the line and whether the train runs down it; a train's later
// calls are skipped once `step` returns false for it.
template <typename Step> void for_each_step(const RouteBook& book, const Ranks& ranks, Step step)
{
    for (const Route& route : book.routes()) {
        const std::vector<std::size_t> calls = calls_on(route, ranks);
        if (calls.size() < 2)
            continue;
        const bool down = runs_down(route, calls, ranks);
        for (std::size_t k = 0; k + 1 < calls.size(); ++k) {
            if (!step(route, route.stops[calls[k]].station, route.stops[calls[k + 1]].station, down))
                break;
        }
    }
}

// Each train's steps between consecutive calls on the line, read in the line's direction.
using Votes = std::map<std::pair<std::size_t, std::size_t>, int>;

Votes votes_of(const RouteBook& book, const Ranks& ranks)
{
    Votes votes;
    for_each_step(book, ranks, [&](const Route&, const std::string& from, const std::string& to, bool down) {
        std::size_t a = ranks.at(from);
        std::size_t b = ranks.at(to);
        if (!down)
            std::swap(a, b);
        if (a != b)
            ++votes[{a, b}];
        return true;
    });
    return votes;
}

// FROM first, TO last, and between them each time the station the fewest steps want after the others left.
std::vector<std::string> ordered_by_votes(const std::vector<std::string>& line, const RouteBook& book)
{
    const std::size_t n = line.size();
    // net[a * n + b]: how many more steps go from a to b than from b to a.
    std::vector<int> net(n * n, 0);
    for (const auto& [step, count] : votes_of(book, ranks_of(line))) {
        net[step.first * n + step.second] += count;
        net[step.second * n + step.first] -= count;
    }
    std::vector<std::size_t> left;
    for (std::size_t i = 1; i + 1 < line.size(); ++i)
        left.push_back(i);
    std::vector<std::string> stations = {line.front()};
    while (!left.empty()) {
        auto best = left.begin();
        int best_against = std::numeric_limits<int>::max();
        for (auto it = left.begin(); it != left.end(); ++it) {
            int against = 0;
            for (const std::size_t other : left)
                against += std::max(0, net[other * n + *it]);
            if (against < best_against) {
                best_against = against;
                best = it;
            }
        }
        stations.push_back(line[*best]);
        left.erase(best);
    }
    stations.push_back(line.back());
    return stations;
}

std::vector<std::string> disagreeing_trains(const std::vector<std::string>& line, const RouteBook& book)
{
    const Ranks ranks = ranks_of(line);
    std::vector<std::string> trains;
    for_each_step(book, ranks, [&](const Route& route, const std::string& a, const std::string& b, bool down) {
        if ((ranks.at(a) < ranks.at(b)) == down)
            return true;
        trains.push_back(route.numbers() + "：先停" + a + "后停" + b + "，与多数列车的次序相反");
        return false;
    });
    return trains;
}

std::vector<std::string> stations_left_out(const std::vector<std::string>& line, const RouteBook& book)
{
    const Ranks ranks = ranks_of(line);
    const auto by_code_point = [](const std::string& a, const std::string& b) { return code_point_less(a, b); };
    std::map<std::string, std::string, decltype(by_code_point)> beside(by_code_point);
    for (const Route& route : book.routes()) {
        for (std::size_t i = 0; i < route.stops.size(); ++i) {
            const auto at = ranks.find(route.stops[i].station);
            if (at == ranks.end() || at->second == 0 || at->second + 1 == line.size())
                continue;
            for (const std::size_t j : {i - 1, i + 1}) {
                if (j < route.stops.size() && !ranks.count(route.stops[j].station))
                    beside.emplace(route.stops[j].station, at->first);
            }
        }
    }
    std::vector<std::string> notes;
    for (const auto& [station, next_to] : beside)
        notes.push_back(station + "：在" + next_to + "旁，没有列车把它连进" + line.front() + "与" + line.back() +
                        "之间，视为支线，不列入");
    return notes;
}

} // namespace

std::optional<FoundLine> find_line(const std::string& from, const std::string& to, const RoutesAt& routes_at)
{
    std::vector<std::string> line = {from, to};
    std::vector<std::string> more = line;
    const RouteBook* book = nullptr;
    while (!more.empty()) {
        book = routes_at(more);
        if (!book)
            return std::nullopt;
        const Ranks ranks = ranks_of(line);
        Finder finder(ranks);
        for (const Route& route : book->routes())
            finder.look_at(route);
        std::vector<std::pair<double, std::string>> found = finder.found();
        more.clear();
        for (const auto& [key, station] : found)
            more.push_back(station);
        line = ordered_by_votes(merged(line, std::move(found)), *book);
    }
    return FoundLine{line, disagreeing_trains(line, *book), stations_left_out(line, *book)};
}

} // namespace ostrel::diagram
