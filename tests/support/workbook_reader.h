// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <map>
#include <vector>

namespace ostrel::testing {

struct WorkbookCell {
    QString value; // as a spreadsheet shows it, "_xHHHH_" escapes decoded; empty for a blank cell
    QString type;  // openpyxl's data type: "s" text, "n" number or blank, ...
    QString fill;  // a solid fill's colour as "AARRGGBB", empty for none
    QString note;  // the cell's note (comment), empty for none
};

// A workbook as read back by openpyxl, a reader other than the writer.
struct WorkbookContent {
    QString load_error;    // empty when the workbook opened
    QStringList bad_parts; // XML parts that a strict parser refused, with the reason
    QStringList sheet_names;
    std::vector<std::vector<WorkbookCell>> rows;                      // the first sheet
    std::map<QString, std::vector<std::vector<WorkbookCell>>> sheets; // every sheet's rows, by name
    QString freeze_panes;
    QString auto_filter;
    std::map<QString, double> column_widths;
    std::vector<QVariantMap> ignored_errors; // attributes of the first sheet's ignoredError elements
};

// Runs /usr/bin/python3 with openpyxl; also parses every XML part of the package strictly.
WorkbookContent read_workbook(const QString& path);

} // namespace ostrel::testing
