// SPDX-License-Identifier: MIT
#include "support/workbook_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace ostrel::testing {

namespace {

// Reads a workbook through Python, independently of the program's own code. The script parses each
// XML part, loads the book with openpyxl and prints one JSON object, which read_workbook copies
// into a WorkbookContent. A malformed part is listed in bad_parts and the scan goes on; other
// exceptions end up in load_error, and whatever was gathered by then is still printed. Shared
// strings are decoded in one pass, so "_x005F_x0041_" becomes "_x0041_" and not "A".
const char* const kReaderScript = R"py(
import json, re, sys, zipfile
import xml.etree.ElementTree as ET

path = sys.argv[1]
out = {"load_error": "", "bad_parts": [], "sheets": [], "rows": [], "freeze": "", "filter": "", "widths": {},
       "ignored": [], "all": {}}
main_ns = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
try:
    with zipfile.ZipFile(path) as package:
        for name in package.namelist():
            if name.endswith((".xml", ".rels")):
                try:
                    root = ET.fromstring(package.read(name))
                except ET.ParseError as error:
                    out["bad_parts"].append(f"{name}: {error}")
                    continue
                if name == "xl/worksheets/sheet1.xml":  # openpyxl does not read ignoredErrors
                    out["ignored"] = [dict(e.attrib) for e in root.iter(main_ns + "ignoredError")]
    import openpyxl
    import openpyxl.reader.excel
    from openpyxl.cell.text import Text
    from openpyxl.xml.functions import iterparse

    # openpyxl only strips "x005F_"; decode the shared strings the way Excel does, in one left-to-right pass.
    def read_string_table(source):
        strings = []
        for _, node in iterparse(source):
            if node.tag == main_ns + "si":
                text = Text.from_tree(node).content
                strings.append(re.sub("_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text))
                node.clear()
        return strings

    openpyxl.reader.excel.read_string_table = read_string_table
    book = openpyxl.load_workbook(path)
    out["sheets"] = book.sheetnames
    for each in book.worksheets:
        out["all"][each.title] = [[["" if c.value is None else str(c.value), c.data_type,
                                    c.fill.fgColor.rgb if c.fill.fill_type == "solid" else "",
                                    c.comment.text if c.comment else ""] for c in row]
                                  for row in each.iter_rows()]
    sheet = book.worksheets[0]
    out["rows"] = out["all"][sheet.title]
    out["freeze"] = sheet.freeze_panes or ""
    out["filter"] = sheet.auto_filter.ref or ""
    out["widths"] = {key: dim.width for key, dim in sheet.column_dimensions.items()}
except Exception as error:
    out["load_error"] = repr(error)
print(json.dumps(out))
)py";

} // namespace

WorkbookContent read_workbook(const QString& path)
{
    WorkbookContent content;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kReaderScript), path});
    // Covers a Python that did not start, ran past 60 seconds or exited with an error. A workbook
    // that openpyxl rejects does not come this way: the script catches that, exits normally and
    // reports it in its JSON.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        content.load_error = QStringLiteral("python3 failed: ") + QString::fromUtf8(python.readAllStandardError());
        return content;
    }
    const QJsonObject out = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    content.load_error = out[u"load_error"].toString();
    for (const QJsonValue& part : out[u"bad_parts"].toArray())
        content.bad_parts.append(part.toString());
    for (const QJsonValue& name : out[u"sheets"].toArray())
        content.sheet_names.append(name.toString());
    // Serves both "rows", the first sheet, and each entry of "all", which have the same shape. A
    // cell is four strings in the script's order: value, data type, solid fill colour, comment. A
    // plain number 5 arrives as "5", "n" and two empty strings.
    const auto read_rows = [](const QJsonArray& rows) {
        std::vector<std::vector<WorkbookCell>> read;
        for (const QJsonValue& row : rows) {
            // The reference stays valid because the next emplace_back comes only after this row is
            // filled.
            std::vector<WorkbookCell>& cells = read.emplace_back();
            for (const QJsonValue& cell : row.toArray())
                cells.push_back({cell[0].toString(), cell[1].toString(), cell[2].toString(), cell[3].toString()});
        }
        return read;
    };
    content.rows = read_rows(out[u"rows"].toArray());
    // Keyed by title, so the order of the sheets is not kept here; sheet_names has it.
    const QJsonObject all = out[u"all"].toObject();
    for (auto it = all.begin(); it != all.end(); ++it)
        content.sheets[it.key()] = read_rows(it.value().toArray());
    content.freeze_panes = out[u"freeze"].toString();
    content.auto_filter = out[u"filter"].toString();
    // Holds only the columns for which openpyxl has a dimension entry, keyed by column letter.
    const QJsonObject widths = out[u"widths"].toObject();
    for (auto it = widths.begin(); it != widths.end(); ++it)
        content.column_widths[it.key()] = it.value().toDouble();
    for (const QJsonValue& ignored : out[u"ignored"].toArray())
        content.ignored_errors.push_back(ignored.toObject().toVariantMap());
    return content;
}

} // namespace ostrel::testing
