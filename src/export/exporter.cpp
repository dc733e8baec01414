// SPDX-License-Identifier: MIT
#include "export/exporter.h"

#include "export/file_system_rules.h"
#include "export/safe_file.h"
#include "model/line_ending.h"
#include "model/text_order.h"

#include <QDir>
#include <algorithm>
#include <numeric>

namespace ostrel {

namespace {

// "“/”或“\\”", "“/”、“\\”或“:”": the characters as a Chinese sentence lists them.
QString listed(QStringView characters)
{
    QString list;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (i > 0)
            list += i + 1 == characters.size() ? QStringLiteral("或") : QStringLiteral("、");
        list += u'“' + characters[i] + u'”';
    }
    return list;
}

std::string text_file_bytes(const QString& info_text)
{
    QString text = info_text + u'\n';
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    text.replace(u'\n', QString::fromLatin1(kLineEnding.data(), static_cast<qsizetype>(kLineEnding.size())));
    return text.toStdString();
}

} // namespace

// The entry names files in the chosen folder only: no typed path may reach another folder, on any platform.
std::optional<QString> refusal_reason(const QString& entry_text)
{
    const QStringView path_chars = path_characters();
    if (std::any_of(path_chars.begin(), path_chars.end(), [&](QChar c) { return entry_text.contains(c); }))
        return QStringLiteral("站名不能含有") + listed(path_chars);
    if (entry_text == u"." || entry_text == u"..")
        return QStringLiteral("站名不能是“.”或“..”");
    if (std::any_of(entry_text.begin(), entry_text.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QStringLiteral("站名不能含有控制字符");
    return std::nullopt;
}

// Joined by hand: QDir::filePath takes a name starting with ':' for a resource path and drops the folder.
QString path_in(const QString& directory, const QString& file_name)
{
    return QDir(directory).path() + u'/' + file_name;
}

namespace {

// The duplicate check reads records; the rows are what the window shows, in the same column order.
std::vector<TrainRecord> records_of(const std::vector<SheetRow>& rows)
{
    std::vector<TrainRecord> records;
    records.reserve(rows.size());
    for (const SheetRow& row : rows)
        records.push_back({row[0], row[1], row[2], row[3], row[4], row[5]});
    return records;
}

} // namespace

std::optional<std::string> export_schedule(const QString& directory, const QString& entry_text,
                                           std::vector<SheetRow> rows, const QString& info_text)
{
    // Sorted first, on a line of its own: a parameter may live until the end of the call's whole expression, and
    // the unsorted rows' storage is not needed while the workbook is written.
    const StationRows sorted = station_rows(std::move(rows));
    return export_schedule(directory, entry_text, sorted, info_text);
}

std::optional<std::string> export_schedule(const QString& directory, const QString& entry_text, const StationRows& rows,
                                           const QString& info_text)
{
    const QString workbook_name = entry_text + QStringLiteral("_列车信息.xlsx");
    if (const auto reason = refusal_reason(entry_text))
        return (*reason + QStringLiteral(": '") + workbook_name + u'\'').toStdString();
    if (auto failure = write_workbook(path_in(directory, workbook_name), rows.rows, rows.marks))
        return failure;
    return write_file_replacing(path_in(directory, entry_text + QStringLiteral("_信息.txt")),
                                text_file_bytes(info_text));
}

StationRows station_rows(std::vector<SheetRow> rows)
{
    std::vector<std::optional<DuplicateMark>> marks = duplicate_marks(records_of(rows));
    return station_rows(std::move(rows), std::move(marks));
}

// Sorts positions and moves each row once: sorting the rows themselves moved six texts per step.
StationRows station_rows(std::vector<SheetRow> rows, std::vector<std::optional<DuplicateMark>> marks)
{
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&rows](std::size_t a, std::size_t b) { return code_point_less(rows[a][0], rows[b][0]); });
    StationRows sorted;
    sorted.rows.reserve(rows.size());
    sorted.marks.reserve(rows.size());
    for (const std::size_t row : order) {
        sorted.rows.push_back(std::move(rows[row]));
        sorted.marks.push_back(std::move(marks[row]));
    }
    return sorted;
}

std::vector<SheetRow> sheet_rows(const std::vector<TrainRecord>& records)
{
    std::vector<SheetRow> rows;
    rows.reserve(records.size());
    for (const TrainRecord& record : records) {
        const auto texts = fields(record);
        SheetRow& row = rows.emplace_back();
        for (std::size_t column = 0; column < texts.size(); ++column)
            row[column] = std::string(texts[column]);
    }
    return rows;
}

QString export_failure_message(const std::string& description)
{
    if (description.find("Permission denied") != std::string::npos)
        return QStringLiteral("导出失败！\n请关闭现有Excel表格后再行导出！");
    return QStringLiteral("导出失败！\n错误信息: ") + QString::fromStdString(description);
}

} // namespace ostrel
