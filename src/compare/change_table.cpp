// SPDX-License-Identifier: MIT
#include "compare/change_table.h"

namespace ostrel {

const ChangeRow& change_headings()
{
    static const ChangeRow headings = {"类别",   "车次",   "原车次", "原始发站", "原终到站", "原到点",
                                       "原开点", "始发站", "终到站", "到点",     "开点",     "变化"};
    return headings;
}

ChangeRow change_row(const TrainChange& change)
{
    const TrainRecord& earlier = change.earlier;
    const TrainRecord& later = change.later;
    return {std::string(change_kind_name(change.kind)),
            change.train_no(),
            change.kind == ChangeKind::Renumbered ? earlier.train_no : std::string(),
            earlier.start_station,
            earlier.end_station,
            earlier.pass_arrival_time,
            earlier.pass_departure_time,
            later.start_station,
            later.end_station,
            later.pass_arrival_time,
            later.pass_departure_time,
            change.shift};
}

} // namespace ostrel
