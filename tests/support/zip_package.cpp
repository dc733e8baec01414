// SPDX-License-Identifier: MIT
#include "support/zip_package.h"

#include <QFile>
#include <zip.h>

namespace ostrel::testing {

// Builds small .xlsx packages for tests, in memory first and then on disk. inline_row makes the
// XML of one row, minimal_workbook wraps such rows in the parts of a workbook, and write_package
// zips the resulting list, which a test may alter in between to get a damaged package. Texts and
// rows are joined into the XML as given, unescaped and unchecked, so a caller can also produce
// invalid sheets on purpose.
bool write_package(const QString& path, const PackageParts& parts)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool written = true;
    for (const auto& [name, bytes] : parts) {
        // After a first failure the && chain skips the remaining minizip calls, for this part and
        // those after it.
        written = written &&
                  zipOpenNewFileInZip64(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9,
                                        bytes.size() > 0xFFFFFFF) == ZIP_OK &&
                  zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK &&
                  zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands before `written` so that it runs, and releases the handle, even when a part
    // failed.
    return zipClose(zip, nullptr) == ZIP_OK && written;
}

PackageParts minimal_workbook(const QByteArray& sheet_data, const QByteArray& shared_strings)
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray relations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // Callers that edit the list rely on its order: the workbook first, the sheet last unless
    // shared strings follow it.
    PackageParts parts = {
        {"xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + relations +
                                "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             relations + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
             relations + "/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + main +
                                         "\"><sheetData>" + sheet_data + "</sheetData></worksheet>"},
    };
    if (!shared_strings.isEmpty())
        parts.push_back({"xl/sharedStrings.xml", "<sst xmlns=\"" + main + "\">" + shared_strings + "</sst>"});
    return parts;
}

QByteArray inline_row(int row, const std::vector<std::string>& texts)
{
    QByteArray xml = "<row r=\"" + QByteArray::number(row) + "\">";
    for (std::size_t column = 0; column < texts.size(); ++column) {
        if (texts[column].empty())
            continue;
        // One letter per column, so at most 26 texts; index 1 in row 2 gives B2.
        const QByteArray reference = QByteArray(1, char('A' + column)) + QByteArray::number(row);
        xml += "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + QByteArray::fromStdString(texts[column]) +
               "</t></is></c>";
    }
    return xml + "</row>";
}

} // namespace ostrel::testing
