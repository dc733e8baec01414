// SPDX-License-Identifier: MIT
#include "compare/train_workbook_reader.h"

#include "export/zip_device.h"
#include "lookup/schedule_parser.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <libxml/xmlreader.h>
#include <map>
#include <memory>
#include <optional>

namespace ostrel {

namespace {

// A list of 100,000 trains saved by any spreadsheet application stays far below these; a zip bomb does not.
constexpr qint64 kMaxPartBytes = qint64(64) << 20;
constexpr uLong kMaxZipEntries = 10000;
constexpr std::size_t kMaxSharedStrings = 2000000;
// Every row may repeat one long shared string, so the parts' bounds do not bound the text they unpack to; a list
// of 100,000 trains holds a few MB.
constexpr std::size_t kMaxRecordBytes = std::size_t(64) << 20;
// What one cell and one sheet can hold in Excel.
constexpr qsizetype kMaxCellLength = 32767;
constexpr long kMaxSheetRows = 1048576;
constexpr long kMaxSheetColumns = 16384;
constexpr int kArrivalColumn = 4;
constexpr int kDepartureColumn = 5;

using Failure = std::optional<QString>;

struct ReaderFree {
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};
using XmlReader = std::unique_ptr<xmlTextReader, ReaderFree>;

// No network, no entities expanded, no DTD loaded; a document type declaration is refused outright below.
XmlReader xml_reader(const QByteArray& xml)
{
    return XmlReader(xmlReaderForMemory(xml.constData(), static_cast<int>(xml.size()), nullptr, nullptr,
                                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

std::string_view local_name(xmlTextReader* reader)
{
    const xmlChar* name = xmlTextReaderConstLocalName(reader);
    return name ? std::string_view(reinterpret_cast<const char*>(name)) : std::string_view();
}

std::string_view node_value(xmlTextReader* reader)
{
    const xmlChar* value = xmlTextReaderConstValue(reader);
    return value ? std::string_view(reinterpret_cast<const char*>(value)) : std::string_view();
}

std::optional<std::string> attribute(xmlTextReader* reader, const char* name, const char* name_space = nullptr)
{
    xmlChar* value = name_space ? xmlTextReaderGetAttributeNs(reader, BAD_CAST name, BAD_CAST name_space)
                                : xmlTextReaderGetAttribute(reader, BAD_CAST name);
    if (!value)
        return std::nullopt;
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

bool is_text(int type)
{
    return type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA || type == XML_READER_TYPE_WHITESPACE ||
           type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE;
}

// Walks a part node by node; gives the failure of the part or of the visitor.
template <typename Visit> Failure walk_xml(const QByteArray& xml, const QString& part, Visit visit)
{
    const XmlReader reader = xml_reader(xml);
    if (!reader)
        return QStringLiteral("工作簿已损坏（%1）").arg(part);
    int step = 0;
    while ((step = xmlTextReaderRead(reader.get())) == 1) {
        const int type = xmlTextReaderNodeType(reader.get());
        if (type == XML_READER_TYPE_DOCUMENT_TYPE)
            return QStringLiteral("工作簿含有文档类型声明（%1），不予读取").arg(part);
        if (auto failure = visit(reader.get(), type))
            return failure;
    }
    if (step != 0)
        return QStringLiteral("工作簿已损坏（%1）").arg(part);
    return std::nullopt;
}

qsizetype utf16_length(std::string_view utf8)
{
    qsizetype length = 0;
    for (const char byte : utf8) {
        const auto b = static_cast<unsigned char>(byte);
        length += (b & 0xC0) != 0x80 ? 1 : 0;
        length += b >= 0xF0 ? 1 : 0; // beyond U+FFFF: a surrogate pair
    }
    return length;
}

bool is_hex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Spreadsheets store characters XML cannot carry as "_xHHHH_", and an underscore that would start one as "_x005F_".
std::string unescaped(std::string_view text)
{
    if (text.find("_x") == std::string_view::npos)
        return std::string(text);
    QString out;
    const QString source = QString::fromUtf8(text);
    for (qsizetype i = 0; i < source.size();) {
        const QStringView rest = QStringView(source).sliced(i);
        if (rest.size() >= 7 && rest.startsWith(u"_x") && rest[6] == u'_' &&
            std::all_of(rest.begin() + 2, rest.begin() + 6,
                        [](QChar c) { return c.unicode() < 128 && is_hex(char(c.unicode())); })) {
            out += QChar(rest.sliced(2, 4).toUShort(nullptr, 16));
            i += 7;
        } else {
            out += source[i++];
        }
    }
    return out.toStdString();
}

// The text of a shared or inline string: its runs joined, the phonetic guide (rPh) left out.
class RichText {
public:
    void start(std::string_view name, bool empty)
    {
        if (empty)
            return;
        if (name == "rPh")
            in_phonetic_ = true;
        else if (name == "t")
            in_text_ = true;
    }
    void end(std::string_view name)
    {
        if (name == "rPh")
            in_phonetic_ = false;
        else if (name == "t")
            in_text_ = false;
    }
    bool add(std::string_view value)
    {
        if (in_text_ && !in_phonetic_) {
            text_ += value;
            length_ += utf16_length(value);
        }
        return length_ <= kMaxCellLength * 7; // an escape takes seven characters for one
    }
    // The text, escapes decoded; nothing when longer than a cell may be.
    std::optional<std::string> take()
    {
        std::string text = unescaped(text_);
        text_.clear();
        length_ = 0;
        in_text_ = in_phonetic_ = false;
        if (utf16_length(text) > kMaxCellLength)
            return std::nullopt;
        return text;
    }

private:
    std::string text_;
    qsizetype length_ = 0;
    bool in_text_ = false;
    bool in_phonetic_ = false;
};

QString cell_too_long()
{
    return QStringLiteral("单元格超过Excel上限%1个字符").arg(kMaxCellLength);
}

Failure read_shared_strings(const QByteArray& xml, const QString& part, std::vector<std::string>& strings)
{
    RichText rich;
    bool in_item = false;
    return walk_xml(xml, part, [&](xmlTextReader* reader, int type) -> Failure {
        const std::string_view name = local_name(reader);
        if (type == XML_READER_TYPE_ELEMENT && name == "si") {
            if (strings.size() == kMaxSharedStrings)
                return QStringLiteral("共享字符串超过%1个").arg(kMaxSharedStrings);
            in_item = !xmlTextReaderIsEmptyElement(reader);
            if (!in_item)
                strings.emplace_back();
        } else if (type == XML_READER_TYPE_ELEMENT && in_item) {
            rich.start(name, xmlTextReaderIsEmptyElement(reader));
        } else if (type == XML_READER_TYPE_END_ELEMENT && name == "si") {
            std::optional<std::string> text = rich.take();
            if (!text)
                return cell_too_long();
            strings.push_back(std::move(*text));
            in_item = false;
        } else if (type == XML_READER_TYPE_END_ELEMENT) {
            rich.end(name);
        } else if (in_item && is_text(type) && !rich.add(node_value(reader))) {
            return cell_too_long();
        }
        return std::nullopt;
    });
}

// "C12" as column 3; 0 when the reference does not start with a column.
long column_of(std::string_view reference)
{
    long column = 0;
    std::size_t i = 0;
    for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z' && column <= kMaxSheetColumns; ++i)
        column = column * 26 + (reference[i] - 'A' + 1);
    return column;
}

std::optional<long> whole_number(std::string_view text)
{
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string two_digits(long value)
{
    std::string text = std::to_string(value);
    if (value < 10)
        text.insert(text.begin(), '0');
    return text;
}

// A time of day stored as a fraction of a day, as spreadsheets store 09:05; a whole number stays a number.
std::string number_text(std::string_view stored, int column)
{
    double value = 0;
    const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
    if (error != std::errc() || end != stored.data() + stored.size() || !std::isfinite(value))
        return std::string(stored);
    const bool time_column = column == kArrivalColumn || column == kDepartureColumn;
    if (time_column && value >= 0 && (value < 1 || value != std::floor(value))) {
        const long minutes = std::lround((value - std::floor(value)) * 24 * 60) % (24 * 60);
        return two_digits(minutes / 60) + ":" + two_digits(minutes % 60);
    }
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    return std::string(stored);
}

// An ISO date and time ("1899-12-30T09:05:00"): its time of day in a time column.
std::string date_text(std::string_view stored, int column)
{
    const auto at = stored.find('T');
    if ((column == kArrivalColumn || column == kDepartureColumn) && at != std::string_view::npos &&
        stored.size() >= at + 6)
        return std::string(stored.substr(at + 1, 5));
    return std::string(stored);
}

struct Cell {
    long column = 0;
    std::string type;
    std::string value; // <v>
    bool inline_text = false;
};

class SheetRows {
public:
    SheetRows(const std::vector<std::string>& strings, std::vector<TrainRecord>& records)
        : strings_(strings), records_(records)
    {
    }

    Failure visit(xmlTextReader* reader, int type)
    {
        const std::string_view name = local_name(reader);
        const bool empty = type == XML_READER_TYPE_ELEMENT && xmlTextReaderIsEmptyElement(reader);
        Failure failure;
        if (type == XML_READER_TYPE_ELEMENT)
            failure = start(reader, name);
        else if (type == XML_READER_TYPE_END_ELEMENT)
            failure = end(name);
        else if (is_text(type))
            failure = text(node_value(reader));
        if (!failure && empty)
            failure = end(name);
        return failure;
    }

    Failure finish() const
    {
        if (!heading_seen_)
            return not_a_list();
        return std::nullopt;
    }

private:
    static QString not_a_list()
    {
        QStringList headings;
        for (const std::string_view heading : record_columns)
            headings.append(QString::fromUtf8(heading));
        return QStringLiteral("不是Ostrel导出的列车信息：第一行应为“%1”").arg(headings.join(u'、'));
    }

    Failure start(xmlTextReader* reader, std::string_view name)
    {
        if (name == "row")
            return start_row(attribute(reader, "r"));
        if (!in_row_)
            return std::nullopt;
        if (name == "c")
            return start_cell(attribute(reader, "r"), attribute(reader, "t").value_or(std::string()));
        if (!in_cell_)
            return std::nullopt;
        if (name == "v")
            in_value_ = true;
        else if (name == "is")
            cell_.inline_text = in_inline_ = true;
        else if (in_inline_)
            rich_.start(name, xmlTextReaderIsEmptyElement(reader));
        return std::nullopt;
    }

    Failure start_row(const std::optional<std::string>& reference)
    {
        const std::optional<long> number = reference ? whole_number(*reference) : row_ + 1;
        if (!number || *number <= row_ || *number > kMaxSheetRows)
            return QStringLiteral("工作表的行号有误（%1）").arg(QString::fromStdString(reference.value_or("")));
        row_ = *number;
        in_row_ = true;
        column_ = 0;
        cells_ = {};
        return std::nullopt;
    }

    Failure start_cell(const std::optional<std::string>& reference, std::string type)
    {
        const long column = reference ? column_of(*reference) : column_ + 1;
        if (column <= column_ || column > kMaxSheetColumns)
            return QStringLiteral("第%1行的单元格位置有误").arg(row_);
        column_ = column;
        cell_ = {column, std::move(type), {}, false};
        in_cell_ = true;
        return std::nullopt;
    }

    Failure end(std::string_view name)
    {
        if (name == "row" && in_row_) {
            in_row_ = false;
            return end_row();
        }
        if (name == "c" && in_cell_) {
            in_cell_ = in_value_ = in_inline_ = false;
            return end_cell();
        }
        if (name == "v")
            in_value_ = false;
        else if (name == "is")
            in_inline_ = false;
        else if (in_inline_)
            rich_.end(name);
        return std::nullopt;
    }

    Failure text(std::string_view value)
    {
        if (in_value_) {
            cell_.value += value;
            if (cell_.value.size() > std::size_t(kMaxCellLength) * 4)
                return QStringLiteral("第%1行的").arg(row_) + cell_too_long();
        } else if (in_inline_ && !rich_.add(value)) {
            return QStringLiteral("第%1行的").arg(row_) + cell_too_long();
        }
        return std::nullopt;
    }

    Failure end_cell()
    {
        std::optional<std::string> inline_text = cell_.inline_text ? rich_.take() : std::string();
        if (!inline_text)
            return QStringLiteral("第%1行的").arg(row_) + cell_too_long();
        if (cell_.column > kColumnCount)
            return std::nullopt;
        std::string text = std::move(*inline_text);
        const int column = static_cast<int>(cell_.column - 1);
        if (cell_.type == "s") {
            const std::optional<long> index = whole_number(cell_.value);
            if (!index || *index < 0 || std::size_t(*index) >= strings_.size())
                return QStringLiteral("第%1行的单元格引用了不存在的字符串").arg(row_);
            text = strings_[std::size_t(*index)];
        } else if (cell_.type == "n" || cell_.type.empty()) {
            text = cell_.value.empty() ? std::string() : number_text(cell_.value, column);
        } else if (cell_.type == "d") {
            text = date_text(cell_.value, column);
        } else if (!cell_.inline_text) {
            text = cell_.value; // "str" (a formula's text), "b", "e": as stored
        }
        if (utf16_length(text) > kMaxCellLength)
            return QStringLiteral("第%1行的").arg(row_) + cell_too_long();
        cells_[std::size_t(column)] = std::string(trim_unicode_space(text));
        return std::nullopt;
    }

    Failure end_row()
    {
        if (std::all_of(cells_.begin(), cells_.end(), [](const std::string& cell) { return cell.empty(); }))
            return std::nullopt; // spreadsheets keep formatted empty rows
        if (!heading_seen_) {
            heading_seen_ = row_ == 1 && std::equal(cells_.begin(), cells_.end(), record_columns.begin());
            return heading_seen_ ? Failure() : not_a_list();
        }
        if (cells_[0].empty())
            return QStringLiteral("第%1行没有车次").arg(row_);
        const std::string& kind = cells_[1];
        if (kind != kStartingTrain && kind != kEndingTrain && kind != kPassingTrain)
            return QStringLiteral("第%1行的列车属性“%2”不是始发车、终到车或过路车")
                .arg(row_)
                .arg(QString::fromStdString(kind));
        if (records_.size() == kMaxWorkbookTrains)
            return QStringLiteral("列车超过%1趟").arg(kMaxWorkbookTrains);
        for (const std::string& cell : cells_)
            record_bytes_ += cell.size();
        if (record_bytes_ > kMaxRecordBytes)
            return QStringLiteral("列车信息的文字超过%1 MB，不予读取").arg(kMaxRecordBytes >> 20);
        records_.push_back({std::move(cells_[0]), std::move(cells_[1]), std::move(cells_[2]), std::move(cells_[3]),
                            std::move(cells_[4]), std::move(cells_[5])});
        return std::nullopt;
    }

    const std::vector<std::string>& strings_;
    std::vector<TrainRecord>& records_;
    std::array<std::string, kColumnCount> cells_;
    Cell cell_;
    RichText rich_;
    std::size_t record_bytes_ = 0;
    long row_ = 0;
    long column_ = 0;
    bool in_row_ = false;
    bool in_cell_ = false;
    bool in_value_ = false;
    bool in_inline_ = false;
    bool heading_seen_ = false;
};

// One part unpacked whole, at most kMaxPartBytes however large its header says it is; found stays false when the
// package has no such part.
Failure read_part(unzFile zip, const std::string& name, QByteArray& bytes, bool& found)
{
    found = unzLocateFile(zip, name.c_str(), 1) == UNZ_OK;
    if (!found)
        return std::nullopt;
    const QString part = QString::fromStdString(name);
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK)
        return QStringLiteral("工作簿已损坏（%1）").arg(part);
    const QString too_large =
        QStringLiteral("工作簿中的%1解压后超过%2 MB，不予读取").arg(part).arg(kMaxPartBytes >> 20);
    if ((info.flag & 1) != 0) {
        unzCloseCurrentFile(zip);
        return QStringLiteral("工作簿已加密，不能读取");
    }
    bytes.clear();
    char chunk[65536];
    int read = 0;
    while ((read = unzReadCurrentFile(zip, chunk, sizeof chunk)) > 0) {
        if (bytes.size() + read > kMaxPartBytes) {
            unzCloseCurrentFile(zip);
            return too_large;
        }
        bytes.append(chunk, read);
    }
    if (unzCloseCurrentFile(zip) != UNZ_OK || read < 0)
        return QStringLiteral("工作簿已损坏（%1）").arg(part);
    return std::nullopt;
}

Failure read_required_part(unzFile zip, const std::string& name, QByteArray& bytes)
{
    bool found = false;
    if (auto failure = read_part(zip, name, bytes, found))
        return failure;
    if (!found)
        return QStringLiteral("不是xlsx工作簿（缺少%1）").arg(QString::fromStdString(name));
    return std::nullopt;
}

// "worksheets/sheet1.xml" next to the workbook part, or "/xl/worksheets/sheet1.xml" from the package root.
std::string part_path(const std::string& target)
{
    return target.starts_with('/') ? target.substr(1) : "xl/" + target;
}

struct PackageParts {
    std::string sheet;
    std::string shared_strings;
};

Failure find_parts(unzFile zip, PackageParts& parts)
{
    QByteArray xml;
    if (auto failure = read_required_part(zip, "xl/workbook.xml", xml))
        return failure;
    std::optional<std::string> sheet_id;
    auto failure = walk_xml(xml, QStringLiteral("xl/workbook.xml"), [&](xmlTextReader* reader, int type) -> Failure {
        if (!sheet_id && type == XML_READER_TYPE_ELEMENT && local_name(reader) == "sheet") {
            sheet_id = attribute(reader, "id", "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
            if (!sheet_id)
                sheet_id = attribute(reader, "id", "http://purl.oclc.org/ooxml/officeDocument/relationships");
            if (!sheet_id)
                sheet_id = std::string();
        }
        return std::nullopt;
    });
    if (failure)
        return failure;
    if (!sheet_id || sheet_id->empty())
        return QStringLiteral("工作簿中没有工作表");
    if ((failure = read_required_part(zip, "xl/_rels/workbook.xml.rels", xml)))
        return failure;
    failure =
        walk_xml(xml, QStringLiteral("xl/_rels/workbook.xml.rels"), [&](xmlTextReader* reader, int type) -> Failure {
            if (type != XML_READER_TYPE_ELEMENT || local_name(reader) != "Relationship")
                return std::nullopt;
            const std::string target = attribute(reader, "Target").value_or(std::string());
            if (attribute(reader, "Id") == sheet_id)
                parts.sheet = part_path(target);
            else if (attribute(reader, "Type").value_or(std::string()).ends_with("/sharedStrings"))
                parts.shared_strings = part_path(target);
            return std::nullopt;
        });
    if (failure)
        return failure;
    if (parts.sheet.empty())
        return QStringLiteral("工作簿中没有工作表");
    return std::nullopt;
}

Failure read_package(QIODevice& device, std::vector<TrainRecord>& records)
{
    const ZipReader zip = open_zip(device);
    unz_global_info64 global{};
    if (!zip || unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK)
        return QStringLiteral("不是xlsx工作簿");
    if (global.number_entry > kMaxZipEntries)
        return QStringLiteral("工作簿中的文件超过%1个，不予读取").arg(kMaxZipEntries);
    PackageParts parts;
    if (auto failure = find_parts(zip.get(), parts))
        return failure;
    std::vector<std::string> strings;
    QByteArray xml;
    bool found = false;
    if (!parts.shared_strings.empty()) {
        if (auto failure = read_part(zip.get(), parts.shared_strings, xml, found))
            return failure;
        if (found) {
            if (auto failure = read_shared_strings(xml, QString::fromStdString(parts.shared_strings), strings))
                return failure;
        }
    }
    if (auto failure = read_required_part(zip.get(), parts.sheet, xml))
        return failure;
    SheetRows rows(strings, records);
    if (auto failure = walk_xml(xml, QString::fromStdString(parts.sheet),
                                [&](xmlTextReader* reader, int type) { return rows.visit(reader, type); }))
        return failure;
    return rows.finish();
}

TrainWorkbook read_device(QIODevice& device, const QString& file_name)
{
    TrainWorkbook workbook;
    if (auto failure = read_package(device, workbook.records)) {
        workbook.records.clear();
        workbook.error = QStringLiteral("无法读取“%1”：%2").arg(file_name, *failure);
    }
    return workbook;
}

} // namespace

TrainWorkbook read_train_workbook(const QString& path)
{
    const QString file_name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        TrainWorkbook workbook;
        workbook.error = QStringLiteral("无法打开“%1”：%2").arg(file_name, file.errorString());
        return workbook;
    }
    return read_device(file, file_name);
}

TrainWorkbook read_train_workbook(const QByteArray& bytes, const QString& file_name)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return read_device(buffer, file_name);
}

} // namespace ostrel
