// SPDX-License-Identifier: MIT
#include "bench_fixtures.h"
#include "network_generator.h"

#include "routes/route_book.h"

#include <algorithm>
#include <stdexcept>

namespace ostrel::bench {

namespace {

// A network scaled on a page's train count: at 10,000, 3,000 stations and 15,000 trains of 20 to 40 stops, some
// 450,000 station records, a national sweep.
NetworkOptions network_for(int trains)
{
    NetworkOptions options;
    options.stations = std::max(trains * 3 / 10, 60);
    options.trains = std::max(trains * 3 / 2, 30);
    options.min_stops = 20;
    options.max_stops = 40;
    return options;
}

void rebuild_every_route(benchmark::State& state, int trains)
{
    const Network network = generate_network(network_for(trains));
    const std::vector<StationCall> calls = network_calls(network);
    for (auto _ : state) {
        const RouteBook book = build_routes(calls);
        if (book.routes().size() != network.trains.size())
            throw std::runtime_error("the routes rebuilt are not the trains generated");
        benchmark::DoNotOptimize(book);
    }
    state.counters["records"] = static_cast<double>(calls.size());
}

} // namespace

void register_route_benchmarks(const std::vector<int>& train_counts)
{
    for (const int trains : train_counts)
        register_checked("rebuild_every_route/" + std::to_string(trains), rebuild_every_route, trains);
}

} // namespace ostrel::bench
