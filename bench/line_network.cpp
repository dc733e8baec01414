// SPDX-License-Identifier: MIT
#include "line_network.h"

#include "random.h"

#include <algorithm>

namespace ostrel::bench {

// Draws every train from one seeded stream: a contiguous stretch of the station list, thinned
// between its ends, perhaps reversed, then timed stop by stop on a clock that keeps counting past
// 1440.
std::vector<NetworkTrain> line_trains(const std::vector<std::string>& stations, int trains, std::uint64_t seed)
{
    Random random(seed);
    const int count = static_cast<int>(stations.size());
    std::vector<NetworkTrain> made;
    for (int n = 1; n <= trains; ++n) {
        NetworkTrain train;
        train.number = "C" + std::to_string(n);
        train.kind = "城际";
        const int length = random.between(std::min(3, count), count);
        // With 10 stations and a length of 4 this gives 0 to 6, so the stretch stays inside the
        // list; a length of 10 leaves only 0.
        const int first = random.below(count - length + 1);
        std::vector<int> stretch;
        for (int i = first; i < first + length; ++i) {
            if (i == first || i == first + length - 1 || random.below(3) != 0)
                stretch.push_back(i);
        }
        if (random.below(2) == 1)
            std::reverse(stretch.begin(), stretch.end());
        int clock = random.below(24 * 60);
        for (const int i : stretch) {
            NetworkStop stop{stations[static_cast<std::size_t>(i)], clock, clock + random.between(1, 5)};
            train.stops.push_back(stop);
            clock = stop.departure + random.between(5, 30);
        }
        // Blanked after the loop, because each clock is worked out from the departure before it.
        train.stops.front().arrival = -1;
        train.stops.back().departure = -1;
        made.push_back(std::move(train));
    }
    return made;
}

} // namespace ostrel::bench
