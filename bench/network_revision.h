// SPDX-License-Identifier: MIT
#pragma once

#include "network_generator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::bench {

// How many trains of each kind of change a revision makes, each to a train of its own.
struct RevisionOptions {
    std::uint64_t seed = 29;
    int added = 3;
    int stopped = 3;
    int renumbered = 3;
    int retimed = 3;   // the first from its start, the others from a station on
    int rerouted = 3;  // one stop dropped and another station added
    int shortened = 2; // the end dropped, so the end station changes
    int renumbered_retimed = 2;
    int partly_renumbered = 2; // a second number from a station on
};

// A change as the report lists it: 类别, 车次, 原车次, 变化, 车站数.
struct RevisedTrain {
    std::string changes;
    std::string train_no;
    std::string earlier_train_no;
    std::string details;
    std::size_t stations = 0;

    bool operator==(const RevisedTrain&) const = default;
};

struct RevisedNetwork {
    Network network;
    std::vector<RevisedTrain> changes;
};

// The network after a 调图: the changes asked for, made to trains chosen so that no two revised trains could be
// taken for one another (start and end stations met by no other train), and recorded as the report should list them.
// New numbers are "C" and a number, a kind the generator does not make.
RevisedNetwork revise_network(const Network& network, const RevisionOptions& options);

} // namespace ostrel::bench
