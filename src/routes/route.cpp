// SPDX-License-Identifier: MIT
#include "routes/route.h"

#include <algorithm>

namespace ostrel {

namespace {
constexpr int kMinutesPerDay = 24 * 60;
}

int RouteStop::day() const
{
    return arrival_at.value_or(departure_at.value_or(0)) / kMinutesPerDay;
}

std::optional<int> RouteStop::dwell() const
{
    if (!arrival_at || !departure_at)
        return std::nullopt;
    return *departure_at - *arrival_at;
}

std::string Route::numbers() const
{
    return second_no.empty() ? train_no : train_no + '/' + second_no;
}

bool Route::known_beyond(std::string_view station) const
{
    return std::any_of(stops.begin(), stops.end(), [&](const RouteStop& stop) { return stop.station != station; });
}

std::optional<std::size_t> Route::stop_at(std::string_view station) const
{
    const auto found =
        std::find_if(stops.begin(), stops.end(), [&](const RouteStop& stop) { return stop.station == station; });
    if (found == stops.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - stops.begin());
}

} // namespace ostrel
