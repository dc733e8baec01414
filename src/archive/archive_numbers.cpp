// SPDX-License-Identifier: MIT
// The train numbers the archive's calls are printed under.
#include "archive/archive_calls.h"
#include "archive/sql_values.h"

#include <sqlite3.h>

namespace ostrel {

using namespace sql_values;

std::vector<std::string> ArchiveCalls::slash_numbers(QString& error)
{
    db_.start_deadline(kOperationLimit);
    // The half of a slash number that comes second is not at the start of the indexed text, so this walks the
    // numbers' index, which holds no more than the numbers themselves, rather than the calls.
    Statement select =
        db_.prepare("SELECT DISTINCT train_no FROM calls INDEXED BY calls_by_train WHERE instr(train_no, '/') > 0"
                    " ORDER BY train_no",
                    error);
    if (!select)
        return {};
    std::vector<std::string> numbers;
    db_.each_row(
        select,
        [&](sqlite3_stmt* row) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
            numbers.emplace_back(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
            return true;
        },
        error);
    return numbers;
}

} // namespace ostrel
