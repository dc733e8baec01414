// SPDX-License-Identifier: MIT
#include "model/train_record.h"

namespace ostrel {

std::array<std::string_view, kColumnCount> fields(const TrainRecord& record)
{
    return {record.train_no,    record.train_type,        record.start_station,
            record.end_station, record.pass_arrival_time, record.pass_departure_time};
}

} // namespace ostrel
