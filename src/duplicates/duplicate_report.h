// SPDX-License-Identifier: MIT
#pragma once

#include "model/train_record.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// Rows whose route key (start, end, arrival, departure) occurs in more than one row, in list order.
std::vector<TrainRecord> find_duplicate_records(const std::vector<TrainRecord>& data);

// The report's messages for those rows, already sorted, each ending with "\n".
std::vector<std::string> duplicate_report(const std::vector<TrainRecord>& duplicate_records);

// One message of the report and every row it stands for: a route whose set of train numbers was
// already reported adds its rows to that earlier message. Rows are indexes into the data, ascending.
struct DuplicateGroup {
    std::vector<std::size_t> rows;
    std::string message;

    bool operator==(const DuplicateGroup&) const = default;
};

// The report's groups in report order, for highlighting rows.
std::vector<DuplicateGroup> duplicate_groups(const std::vector<TrainRecord>& data);

// How a row of a duplicate group is marked where it is checked: its group's place in the report, whose parity picks
// the group's tint as in the window, and a note naming the group's other train numbers.
struct DuplicateMark {
    std::size_t group = 0;
    std::string note;

    bool operator==(const DuplicateMark&) const = default;
};

// One entry per row of data: the mark of a row in a duplicate group, nothing for any other row. The note lists the
// other numbers in code-point order, as "与G20、G3的始发站、终到站、到点和开点都相同".
std::vector<std::optional<DuplicateMark>> duplicate_marks(const std::vector<TrainRecord>& data);
// The same for groups already found by duplicate_groups(data).
std::vector<std::optional<DuplicateMark>> duplicate_marks(const std::vector<TrainRecord>& data,
                                                          const std::vector<DuplicateGroup>& groups);

// The duplicate report as the information box holds it and the text file stores it: every message, each ending
// with a line break.
QString duplicate_report_text(const std::vector<TrainRecord>& records, std::size_t* message_count = nullptr);
// The same from groups already found, for a caller that also needs the groups' rows.
QString duplicate_report_text(const std::vector<DuplicateGroup>& groups);

} // namespace ostrel
