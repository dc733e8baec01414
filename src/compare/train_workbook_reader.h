// SPDX-License-Identifier: MIT
#pragma once

#include "model/train_record.h"

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

namespace ostrel {

// A station's list read back from a "站名_列车信息.xlsx" workbook, or why it cannot be: all or nothing.
struct TrainWorkbook {
    std::vector<TrainRecord> records; // sheet order; filled only when error is empty
    QString error;                    // a sentence for the user, naming the file

    bool ok() const { return error.isEmpty(); }
};

// The most trains a list may hold: far beyond any station, well within what a sheet can.
inline constexpr std::size_t kMaxWorkbookTrains = 100000;

// Reads the first sheet of an Ostrel workbook as written by Ostrel or saved again by Excel, WPS or LibreOffice Calc:
// shared or inline strings, numbers, and times stored as times. Anything else than the heading row of
// record_columns followed by trains, or a package that unpacks to more than a list could need, is refused.
TrainWorkbook read_train_workbook(const QString& path);
TrainWorkbook read_train_workbook(const QByteArray& bytes, const QString& file_name);

} // namespace ostrel
