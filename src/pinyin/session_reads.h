// SPDX-License-Identifier: MIT
#pragma once

#include "model/train_record.h"
#include "pinyin/known_station.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace ostrel {

// Adds a successful read to the known stations: the station read counts one more read, at `when`, and every train's
// start and end station becomes known, so that one read of a large station teaches hundreds of names.
void add_read(std::vector<KnownStation>& known, const QString& station, const std::vector<TrainRecord>& records,
              const QDateTime& when);

} // namespace ostrel
