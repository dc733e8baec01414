// SPDX-License-Identifier: MIT
// Reads arbitrary bytes as a train workbook: a package as it comes when the input starts as a zip does, else the input
// is the shared strings and the sheet (split at the first NUL byte) packed into a workbook, so that mutations reach the
// XML rather than fail the package's checksums. A crash, a read past a buffer, a list given together with an error, an
// error without a message, or a record that is no train (no number, an unknown type, a cell over Excel's limit) is a
// finding: the reader gives all of a list or none of it.

#include "compare/train_workbook_reader.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <zip.h>

namespace {

void require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "workbook_reader_fuzzer: %s\n", what);
    std::abort();
}

bool is_train_type(const std::string& type)
{
    return type == ostrel::kStartingTrain || type == ostrel::kEndingTrain || type == ostrel::kPassingTrain;
}

QByteArray packed(const QByteArray& input)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("packed.xlsx"));
    const qsizetype split = input.indexOf('\0');
    const QByteArray strings = split < 0 ? QByteArray() : input.left(split);
    const QByteArray sheet = split < 0 ? input : input.mid(split + 1);
    const QByteArray relations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::pair<const char*, QByteArray> parts[] = {
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"" + relations + "\"><sheets><sheet r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                                       "<Relationship Id=\"rId2\" Type=\"" +
                                           relations +
                                           "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml", strings},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    QFile::remove(path);
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    require(zip != nullptr, "cannot create the package");
    for (const auto& [name, bytes] : parts) {
        require(zipOpenNewFileInZip64(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0) == ZIP_OK &&
                    zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK &&
                    zipCloseFileInZip(zip) == ZIP_OK,
                "cannot write the package");
    }
    require(zipClose(zip, nullptr) == ZIP_OK, "cannot close the package");
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), "cannot read the package back");
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray bytes = input.startsWith("PK") ? input : packed(input);
    const ostrel::TrainWorkbook workbook = ostrel::read_train_workbook(bytes, QStringLiteral("fuzz.xlsx"));
    if (!workbook.ok()) {
        require(workbook.records.empty(), "records given with an error");
        require(workbook.error.startsWith(QStringLiteral("无法读取“fuzz.xlsx”：")), "an error that names no file");
        return 0;
    }
    require(workbook.records.size() <= ostrel::kMaxWorkbookTrains, "more trains than a list may hold");
    for (const ostrel::TrainRecord& record : workbook.records) {
        require(!record.train_no.empty(), "a train without a number");
        require(is_train_type(record.train_type), "a train of no known type");
        for (const std::string_view field : ostrel::fields(record))
            require(QString::fromUtf8(field).size() <= 32767, "a cell over Excel's limit");
    }
    return 0;
}
