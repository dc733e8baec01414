#pragma once

#include "model/train_record.h"

#include <QString>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// Six UTF-8 texts in TrainRecord order.
using SheetRow = std::array<std::string, kColumnCount>;

// Writes the workbook with the one sheet "Sheet1": the heading row of record_columns, then the rows in the given
// order, every value a text cell. The old file at target_path is replaced only once the new one is complete.
// Gives nothing on success, or the failure's description.
std::optional<std::string> write_workbook(const QString& target_path, const std::vector<SheetRow>& rows);

} // namespace ostrel
