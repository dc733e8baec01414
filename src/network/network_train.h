// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace ostrel {

// One call of a train's run, as the station's page gives it.
struct RunStop {
    std::string station;
    std::string train_no; // the number the train has at this station
    std::string arrival;  // "08:00", or "----" where the train starts
    std::string departure;

    bool operator==(const RunStop&) const = default;
};

// One train of a sweep: its run over the stations compared, in order, under one number or under several when it
// changes number on the way.
struct NetworkTrain {
    std::string start_station; // as the pages name them
    std::string end_station;
    std::vector<RunStop> stops;

    // The numbers in the order the run takes them, "K1234/K1235".
    std::string numbers() const;
    bool operator==(const NetworkTrain&) const = default;
};

} // namespace ostrel
