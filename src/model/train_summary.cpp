// SPDX-License-Identifier: MIT
#include "model/train_summary.h"

#include "model/qt_text.h"

#include <algorithm>

namespace ostrel {

TrainCounts count_trains(const std::vector<TrainRecord>& records)
{
    const auto count = [&records](std::string_view type) {
        return static_cast<std::size_t>(std::count_if(records.begin(), records.end(),
                                                      [type](const TrainRecord& r) { return r.train_type == type; }));
    };
    return {records.size(), count(kStartingTrain), count(kEndingTrain), count(kPassingTrain)};
}

QString duplicate_report_text(const std::vector<TrainRecord>& records, std::size_t* message_count)
{
    const std::vector<DuplicateGroup> groups = duplicate_groups(records);
    if (message_count)
        *message_count = groups.size();
    return duplicate_report_text(groups);
}

QString duplicate_report_text(const std::vector<DuplicateGroup>& groups)
{
    QString text;
    for (const DuplicateGroup& group : groups)
        text += qt_text(group.message);
    return text;
}

} // namespace ostrel
