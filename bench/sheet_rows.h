#pragma once

#include "export/workbook_writer.h"
#include "model/train_record.h"

#include <vector>

namespace ostrel::bench {

// The export's rows as the window reads them off a freshly filled view: page order, six texts each.
inline std::vector<SheetRow> sheet_rows(const std::vector<TrainRecord>& records)
{
    std::vector<SheetRow> rows;
    rows.reserve(records.size());
    for (const TrainRecord& record : records) {
        const auto texts = fields(record);
        SheetRow& row = rows.emplace_back();
        for (std::size_t column = 0; column < texts.size(); ++column)
            row[column] = std::string(texts[column]);
    }
    return rows;
}

} // namespace ostrel::bench
