// SPDX-License-Identifier: MIT
#pragma once

#include "network/network_change.h"
#include "routes/route.h"

#include <string>
#include <vector>

namespace ostrel {

// A station of either run, with what changed there.
struct StationMark {
    std::string station;
    ChangeSet changes;

    bool operator==(const StationMark&) const = default;
};

struct RunDifference {
    ChangeSet changes;
    // The 改号 stretches, "丙至丁由G100改为G102", when the number changed at some stations only; the stations added
    // and dropped, "增停：甲、乙；取消：丙"; the shift, "+5（各站+3至+8）". Joined by "；".
    std::string details;
    // Every station of the later run, then those only the earlier run calls at, then the unplaced calls' others.
    std::vector<StationMark> stations;
};

// How one train's run changed from the earlier sweep to the later:
// - 改号: a station of both runs has another number, or the runs' numbers differ;
// - 改始发终到: the start or end station the pages name differs; every station of both runs is marked with it, and
//   stations the run gained or lost beyond the stations both runs share, at a changed end, belong to it alone;
// - 改停站: any other station one run calls at and the other does not;
// - 改点: an arrival or departure at a station of both runs moved: "+5（各站+3至+8）", the shift at the first station
//   of both runs (its departure, or arrival where it has none), then, when the shifts differ, their range over both
//   times of every station of both runs (0 where a time stayed). Midnight is crossed the short way; "----" is no
//   time and never a shift.
// Whether a run calls at a station is what the station's page says, placed in its route or not (Route::unplaced):
// a station both runs call at is compared by the pages' times and numbers, never a stop added or dropped; one only
// one run calls at is added or dropped as above, except that such a call its route could not place cannot be put
// beyond the shared stations: it is 改停站, and where an end changed it is also named, "未能排入经路：丙". At a
// station, "K1/K4" and K1 are the same number.
RunDifference compare_runs(const Route& earlier, const Route& later);

// The whole run is new, or gone: every station marked with it, those its route could not place included.
RunDifference whole_run(const Route& train, NetworkChange change);

} // namespace ostrel
