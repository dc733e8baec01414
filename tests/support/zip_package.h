// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::testing {

using PackageParts = std::vector<std::pair<std::string, QByteArray>>;

// Writes a zip package holding the parts, deflated, in the given order; false when minizip fails.
bool write_package(const QString& path, const PackageParts& parts);

// The parts of a smallest workbook a spreadsheet application could save: its one sheet holds sheet_data (the rows'
// XML), and shared_strings the <si> items, when not empty.
PackageParts minimal_workbook(const QByteArray& sheet_data, const QByteArray& shared_strings = {});

// <row r="N"> of inline-string cells from column A on; an empty text leaves its cell out.
QByteArray inline_row(int row, const std::vector<std::string>& texts);

} // namespace ostrel::testing
