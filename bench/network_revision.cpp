// SPDX-License-Identifier: MIT
#include "network_revision.h"

#include "random.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace ostrel::bench {

namespace {

// Applies a timetable revision to a copy of a network and writes down each change in the report's
// words. revisable finds the trains that can be changed without ambiguity; Reviser shuffles them
// and deals each out at most once to a method that edits and records it. Candidates are indexes
// into the train list, so the list keeps its size and order until finish drops the stopped trains
// and appends the added ones.
constexpr int kDay = 24 * 60;

using Ends = std::pair<std::string, std::string>;

Ends ends_of(const NetworkTrain& train)
{
    return {train.stops.front().station, train.stops.back().station};
}

std::string joined_numbers(const NetworkTrain& train)
{
    return train.second_number.empty() ? train.number : train.number + "/" + train.second_number;
}

// Trains a revision may change: one number, four calls or more, within a day, and ends that no other train has in
// either direction.
std::vector<std::size_t> revisable(const Network& network)
{
    std::map<Ends, int> ends;
    for (const NetworkTrain& train : network.trains) {
        const Ends own = ends_of(train);
        ++ends[own];
        // A run that ends where it starts would otherwise count twice under one key and could
        // never be the only one with its ends.
        if (own.first != own.second)
            ++ends[{own.second, own.first}];
    }
    std::vector<std::size_t> trains;
    for (std::size_t index = 0; index < network.trains.size(); ++index) {
        const NetworkTrain& train = network.trains[index];
        // Both times count from the same midnight, so the difference holds across days: 1380 to
        // 1500 is two hours.
        const bool short_run = train.stops.back().arrival - train.stops.front().departure < 20 * 60;
        if (train.second_number.empty() && train.stops.size() >= 4 && short_run && ends[ends_of(train)] == 1)
            trains.push_back(index);
    }
    return trains;
}

// Moves the times from one stop to the end of the run. A -1 has to stay as it is: adding 5 would
// turn the missing arrival at the start into minute 4.
void shift_from(NetworkTrain& train, std::size_t first, int minutes)
{
    for (std::size_t index = first; index < train.stops.size(); ++index) {
        NetworkStop& stop = train.stops[index];
        if (stop.arrival >= 0)
            stop.arrival += minutes;
        if (stop.departure >= 0)
            stop.departure += minutes;
    }
}

// Takes shifts of zero or more, since the plus sign is put in front of whatever is not zero.
std::string shift_text(int minutes)
{
    if (minutes == 0)
        return "0";
    std::string text = "+";
    text += std::to_string(minutes);
    return text;
}

// Works on its own copy of the network. The indexes found in the input fit the copy, as both have
// the same train order.
class Reviser {
public:
    Reviser(const Network& network, const RevisionOptions& options)
        : random_(options.seed), revised_{network, {}}, stations_(network.stations.begin(), network.stations.end())
    {
        candidates_ = revisable(network);
        for (std::size_t i = candidates_.size(); i > 1; --i)
            std::swap(candidates_[i - 1], candidates_[static_cast<std::size_t>(random_.below(static_cast<int>(i)))]);
        // Second numbers can be left out: generated ones start with K, and those made here with C.
        for (const NetworkTrain& train : network.trains)
            numbers_.insert(train.number);
    }

    // Taking the index off the list keeps two changes from meeting in one train. The reference
    // stays good only while the train list is not resized, which is why added trains wait in
    // added_.
    NetworkTrain& pick()
    {
        if (candidates_.empty())
            throw std::invalid_argument("too few trains to revise");
        const std::size_t index = candidates_.back();
        candidates_.pop_back();
        return revised_.network.trains[index];
    }

    // The insert both tests and claims the number, so a later call can't return it again.
    std::string fresh_number()
    {
        std::string number;
        do
            number = std::string("C").append(std::to_string(1 + random_.below(9000)));
        while (!numbers_.insert(number).second);
        return number;
    }

    // Expects the train as it is after the change, because the report shows its new numbers; a
    // caller that replaced the number passes the old one as earlier.
    void record(std::string changes, const NetworkTrain& train, std::string earlier, std::string details,
                std::size_t stations)
    {
        revised_.changes.push_back(
            {std::move(changes), joined_numbers(train), std::move(earlier), std::move(details), stations});
    }

    void stop()
    {
        NetworkTrain& train = pick();
        record("停开", train, {}, {}, train.stops.size());
        // Only noted here, as erasing the train now would shift the indexes still in candidates_.
        stopped_.insert(train.number);
    }

    // The run of another train backwards, at another time of day: its ends are no other train's.
    void add()
    {
        // A copy, so the picked train keeps running unchanged. Having been picked, it can't be
        // given another change either.
        NetworkTrain added = pick();
        std::reverse(added.stops.begin(), added.stops.end());
        int clock = random_.below(kDay);
        // The old times would run backwards after the reversal, so all are replaced: a clock of
        // 600 gives 600 to 602, then 630 to 632.
        for (NetworkStop& stop : added.stops) {
            stop.arrival = clock;
            stop.departure = clock + 2;
            clock += 30;
        }
        added.stops.front().arrival = -1;
        added.stops.back().departure = -1;
        added.number = fresh_number();
        record("新增", added, {}, {}, added.stops.size());
        added_.push_back(std::move(added));
    }

    void renumber(int shift)
    {
        NetworkTrain& train = pick();
        // Copied before the number is overwritten, for the report's earlier number.
        const std::string earlier = train.number;
        train.number = fresh_number();
        shift_from(train, 0, shift);
        record(shift == 0 ? "改号" : "改号、改点", train, earlier, shift == 0 ? "" : shift_text(shift),
               train.stops.size());
    }

    // Moves the whole run, or only the part from a later stop on. The second case leaves the
    // start's departure alone and lengthens the leg before the chosen stop.
    void retime(bool from_start)
    {
        NetworkTrain& train = pick();
        const int shift = random_.between(3, 8);
        const std::size_t first =
            from_start ? 0 : static_cast<std::size_t>(random_.between(1, static_cast<int>(train.stops.size()) - 1));
        shift_from(train, first, shift);
        // The first figure is the shift at the start. Moving eight stops by 5 from index 2 on
        // gives 0 there, a range up to +5, and a count of 6 stations.
        const std::string details = from_start ? shift_text(shift) : "0（各站0至" + shift_text(shift) + "）";
        record("改点", train, {}, details, train.stops.size() - first);
    }

    // Swaps one stop between the ends for a station new to the run, so the ends and their times
    // stay the same.
    void reroute()
    {
        NetworkTrain& train = pick();
        const auto dropped = static_cast<std::size_t>(random_.between(1, static_cast<int>(train.stops.size()) - 2));
        const std::string dropped_station = train.stops[dropped].station;
        train.stops.erase(train.stops.begin() + static_cast<std::ptrdiff_t>(dropped));
        std::vector<std::size_t> gaps;
        // Looked for after the stop is gone, so the wider gap it leaves counts too. Generated legs
        // last at least 10 minutes, so a generated train has a gap that fits.
        for (std::size_t index = 0; index + 1 < train.stops.size(); ++index) {
            if (train.stops[index + 1].arrival - train.stops[index].departure >= 6)
                gaps.push_back(index);
        }
        const std::size_t after = gaps.at(static_cast<std::size_t>(random_.below(static_cast<int>(gaps.size()))));
        std::string station;
        do
            station = stations_[static_cast<std::size_t>(random_.below(static_cast<int>(stations_.size())))];
        // The dropped station would undo the change, and one already on the run would be called at
        // twice.
        while (station == dropped_station ||
               std::any_of(train.stops.begin(), train.stops.end(),
                           [&](const NetworkStop& stop) { return stop.station == station; }));
        // Leaving at 600 and arriving at 620 puts the new stop at 609 to 610. The smallest gap, 6
        // minutes, still leaves two minutes before it and three after.
        const int arrival =
            train.stops[after].departure + (train.stops[after + 1].arrival - train.stops[after].departure) / 2 - 1;
        train.stops.insert(train.stops.begin() + static_cast<std::ptrdiff_t>(after + 1),
                           {station, arrival, arrival + 1});
        record("改停站", train, {}, "增停：" + station + "；取消：" + dropped_station, 2);
    }

    void shorten()
    {
        NetworkTrain& train = pick();
        // Counted before the end is dropped, so the report's number of stations includes it.
        const std::size_t before = train.stops.size();
        train.stops.pop_back();
        train.stops.back().departure = -1;
        record("改始发终到", train, {}, {}, before);
    }

    void renumber_part()
    {
        NetworkTrain& train = pick();
        const std::string earlier = train.number;
        train.change_stop = static_cast<std::size_t>(random_.between(1, static_cast<int>(train.stops.size()) - 2));
        train.second_number = fresh_number();
        const std::string& from = train.stops[train.change_stop + 1].station;
        const std::string& to = train.stops.back().station;
        // The stop of the change keeps the old number, as in route_of. With six stops and a change
        // at 2, the text names stops 3 to 5 and the count is 3; a change at 4 leaves just the end
        // to name.
        const std::string where = train.change_stop + 2 == train.stops.size() ? to : from + "至" + to;
        record("改号", train, earlier, where + "由" + earlier + "改为" + train.second_number,
               train.stops.size() - train.change_stop - 1);
    }

    // To be called once and last, since it moves the result out of the reviser.
    RevisedNetwork finish()
    {
        std::erase_if(revised_.network.trains,
                      [this](const NetworkTrain& train) { return stopped_.contains(train.number); });
        for (NetworkTrain& train : added_)
            revised_.network.trains.push_back(std::move(train));
        return std::move(revised_);
    }

private:
    Random random_;
    RevisedNetwork revised_;
    std::vector<std::string> stations_;
    std::vector<std::size_t> candidates_;
    std::set<std::string> numbers_;
    std::set<std::string> stopped_;
    std::vector<NetworkTrain> added_;
};

} // namespace

// The order of these loops decides which shuffled train gets which change, so moving one gives
// another revision for the same seed. Each change, an added train included, uses up one candidate:
// 21 with the defaults.
RevisedNetwork revise_network(const Network& network, const RevisionOptions& options)
{
    Reviser reviser(network, options);
    for (int i = 0; i < options.stopped; ++i)
        reviser.stop();
    for (int i = 0; i < options.added; ++i)
        reviser.add();
    for (int i = 0; i < options.renumbered; ++i)
        reviser.renumber(0);
    // Shifts go 5, 10, 15, 20, 25 and then start again at 5.
    for (int i = 0; i < options.renumbered_retimed; ++i)
        reviser.renumber(5 + 5 * (i % 5));
    for (int i = 0; i < options.retimed; ++i)
        reviser.retime(i == 0);
    for (int i = 0; i < options.rerouted; ++i)
        reviser.reroute();
    for (int i = 0; i < options.shortened; ++i)
        reviser.shorten();
    for (int i = 0; i < options.partly_renumbered; ++i)
        reviser.renumber_part();
    return reviser.finish();
}

} // namespace ostrel::bench
