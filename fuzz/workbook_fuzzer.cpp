// SPDX-License-Identifier: MIT
// Writes a workbook from arbitrary cell texts, with the fills and notes of rows that share a route, then opens the
// package and parses every XML part strictly with libxml2, as a spreadsheet application would. A part that does not
// parse, a package that does not open, a cell that reads back as other text than the one shown, or a file left
// behind is a finding; a refusal with a description is fine only for a cell at Excel's limit.

#include "export/exporter.h"
#include "export/workbook_writer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <map>
#include <memory>
#include <unzip.h>
#include <utility>
#include <vector>

namespace {

using ostrel::SheetRow;
using Cells = std::map<std::pair<int, int>, QString>; // (row, column), both from 0

constexpr qsizetype kMaxCellLength = 32767;

void require(bool condition, const char* what, const QString& detail = {})
{
    if (condition)
        return;
    std::fprintf(stderr, "workbook_fuzzer: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

struct DocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

int xml_errors = 0;

void count_error(void*, xmlError* error)
{
    if (error && error->level >= XML_ERR_ERROR)
        ++xml_errors;
}

// Strict: no recovery, and any error counts, even one after which libxml2 still gives a document.
Document parse_strictly(const QByteArray& xml, const QString& part)
{
    xml_errors = 0;
    Document document(xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET));
    require(document && xml_errors == 0, "part does not parse strictly:", part);
    return document;
}

std::map<QString, QByteArray> read_package(const QString& path)
{
    std::map<QString, QByteArray> parts;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    require(zip != nullptr, "package does not open");
    for (int step = unzGoToFirstFile(zip); step == UNZ_OK; step = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        char name[256] = {};
        require(unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) == UNZ_OK,
                "entry unreadable");
        QByteArray bytes(qsizetype(info.uncompressed_size), Qt::Uninitialized);
        require(unzOpenCurrentFile(zip) == UNZ_OK, "entry does not open:", QString::fromUtf8(name));
        const int read = unzReadCurrentFile(zip, bytes.data(), unsigned(bytes.size()));
        require(read == bytes.size() && unzCloseCurrentFile(zip) == UNZ_OK, "entry damaged:", name);
        parts[QString::fromUtf8(name)] = bytes;
    }
    unzClose(zip);
    return parts;
}

QString text_of(const xmlNode* node)
{
    QString text;
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE && child->content)
            text += QString::fromUtf8(reinterpret_cast<const char*>(child->content));
        else if (child->type == XML_ELEMENT_NODE)
            text += text_of(child);
    }
    return text;
}

bool is_hex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Spreadsheets read "_xHHHH_" as the UTF-16 unit HHHH, left to right.
QString unescaped(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const QStringView rest = QStringView(text).sliced(i);
        if (rest.size() >= 7 && rest.startsWith(u"_x") && rest[6] == u'_' &&
            std::all_of(rest.begin() + 2, rest.begin() + 6, is_hex)) {
            out += QChar(rest.sliced(2, 4).toUShort(nullptr, 16));
            i += 7;
        } else {
            out += text[i++];
        }
    }
    return out;
}

const xmlNode* child_named(const xmlNode* node, const char* name)
{
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && xmlStrEqual(child->name, BAD_CAST name))
            return child;
    }
    return nullptr;
}

QString attribute(const xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    const QString text = value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QString();
    xmlFree(value);
    return text;
}

// "C12" as (11, 2).
std::pair<int, int> cell_position(const QString& reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isUpper(); ++i)
        column = column * 26 + (reference[i].unicode() - 'A' + 1);
    return {reference.mid(i).toInt() - 1, column - 1};
}

Cells read_cells(const std::map<QString, QByteArray>& parts)
{
    std::vector<QString> strings;
    if (const auto found = parts.find(QStringLiteral("xl/sharedStrings.xml")); found != parts.end()) {
        const Document sst = parse_strictly(found->second, found->first);
        for (const xmlNode* si = xmlDocGetRootElement(sst.get())->children; si; si = si->next) {
            if (si->type == XML_ELEMENT_NODE)
                strings.push_back(unescaped(text_of(si)));
        }
    }
    const auto sheet_part = parts.find(QStringLiteral("xl/worksheets/sheet1.xml"));
    require(sheet_part != parts.end(), "no sheet1");
    const Document sheet = parse_strictly(sheet_part->second, sheet_part->first);
    Cells cells;
    const xmlNode* data = child_named(xmlDocGetRootElement(sheet.get()), "sheetData");
    for (const xmlNode* row = data ? data->children : nullptr; row; row = row->next) {
        for (const xmlNode* c = row->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE)
                continue;
            // A blank cell is written only to carry a duplicate group's fill.
            if (!child_named(c, "v") && !xmlHasProp(c, BAD_CAST "t"))
                continue;
            require(attribute(c, "t") == u"s", "a cell that is not text");
            const std::size_t index = text_of(child_named(c, "v")).toULong();
            require(index < strings.size(), "a cell names a missing string");
            cells[cell_position(attribute(c, "r"))] = strings[index];
        }
    }
    return cells;
}

// The text as the sheet should show it: bad UTF-8, U+0000, U+FFFE and U+FFFF become U+FFFD.
QString shown(const std::string& text)
{
    QString shown_text = QString::fromUtf8(text);
    for (const char16_t unusable : {u'\u0000', u'\uFFFE', u'\uFFFF'})
        shown_text.replace(QChar(unusable), QChar::ReplacementCharacter);
    return shown_text;
}

Cells expected_cells(const std::vector<SheetRow>& rows, bool& over_limit)
{
    Cells cells;
    for (int c = 0; c < ostrel::kColumnCount; ++c)
        cells[{0, c}] = QString::fromUtf8(ostrel::record_columns[c]);
    over_limit = false;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < ostrel::kColumnCount; ++c) {
            const QString text = shown(rows[r][c]);
            // An underscore that would start an escape is itself stored escaped, six characters longer, and the
            // writer's limit applies to the stored text: near the limit such a cell may be refused as well.
            const qsizetype stored_at_most = text.size() + 6 * text.count(QStringLiteral("_x"));
            over_limit = over_limit || stored_at_most > kMaxCellLength;
            if (!text.isEmpty())
                cells[{int(r) + 1, c}] = text;
        }
    }
    return cells;
}

std::string cell_text(FuzzedDataProvider& input)
{
    std::string text = input.ConsumeRandomLengthString(48);
    // Now and then a long cell, to reach Excel's limit without a huge input.
    if (!text.empty() && input.ConsumeIntegralInRange(0, 63) == 0) {
        const std::size_t times = input.ConsumeIntegralInRange<std::size_t>(1, 34000 / text.size() + 1);
        std::string long_text;
        for (std::size_t i = 0; i < times; ++i)
            long_text += text;
        text = std::move(long_text);
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    static const int silenced = (xmlSetStructuredErrorFunc(nullptr, count_error), 0);
    (void)silenced;
    const QString target = folder.filePath(QStringLiteral("fuzz_列车信息.xlsx"));
    QFile::remove(target);

    FuzzedDataProvider input(data, size);
    std::vector<SheetRow> rows(input.ConsumeIntegralInRange<std::size_t>(0, 24));
    for (SheetRow& row : rows) {
        for (std::string& cell : row)
            cell = cell_text(input);
    }
    // In the export's order, with its fills and notes: rows sharing a route, as empty texts often do, get notes
    // holding their arbitrary train numbers.
    const ostrel::StationRows sheet = ostrel::station_rows(std::move(rows));
    bool over_limit = false;
    const Cells expected = expected_cells(sheet.rows, over_limit);

    const std::optional<std::string> failure = ostrel::write_workbook(target, sheet.rows, sheet.marks);
    const QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (failure) {
        require(!failure->empty(), "a refusal without a description");
        require(over_limit, "refused a sheet within the limits:", QString::fromStdString(*failure));
        require(QString::fromStdString(*failure).contains(QStringLiteral("行「")), "a refusal that names no cell");
        // The one message for a cell too long, however the stored text came to pass the limit.
        require(QString::fromStdString(*failure).contains(QStringLiteral("超过Excel单元格上限32767个字符")),
                "a refusal other than the over-long cell's:", QString::fromStdString(*failure));
        require(left.isEmpty(), "a failed write left a file behind:", left.join(u' '));
        return 0;
    }
    for (const auto& [position, text] : expected)
        require(text.size() <= kMaxCellLength, "wrote a cell over the limit");
    require(left == QStringList{QStringLiteral("fuzz_列车信息.xlsx")}, "unexpected files:", left.join(u' '));

    const std::map<QString, QByteArray> parts = read_package(target);
    for (const auto& [name, bytes] : parts) {
        if (name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".rels")))
            parse_strictly(bytes, name);
    }
    require(read_cells(parts) == expected, "cells read back differ from the texts shown");
    return 0;
}
