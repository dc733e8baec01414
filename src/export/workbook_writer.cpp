// SPDX-License-Identifier: MIT
#include "export/workbook_writer.h"

#include "export/package_check.h"
#include "export/safe_file.h"
#include "model/qt_text.h"

#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>
#include <utility>
#include <xlsxwriter.h>

namespace ostrel {

namespace {

// Excel's limit on a cell, counted in UTF-16 units as Excel counts them.
constexpr qsizetype kMaxCellLength = 32767;
constexpr double kMaxColumnWidth = 255;
// Room for the autofilter's drop-down button beside a heading.
constexpr int kFilterButtonWidth = 3;

struct WorkbookFree {
    void operator()(lxw_workbook* book) const { lxw_workbook_free(book); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookFree>;

// Cell texts ready for libxlsxwriter, heading row first, and each column's width.
struct Sheet {
    std::string name;
    std::vector<SheetRow> cells;
    std::array<double, kColumnCount> widths{};
    std::array<bool, kColumnCount> number_columns{};
};

// The text as the spreadsheet will show it. Malformed UTF-8, U+0000 (which ends a C string) and U+FFFE and U+FFFF
// (which XML cannot carry) become U+FFFD; libxlsxwriter escapes the other control characters itself as "_xHHHH_"
// but would pass these through and break the file.
QString shown_text(const std::string& cell)
{
    QString text = QString::fromUtf8(cell);
    for (const char16_t unusable : {u'\u0000', u'\uFFFE', u'\uFFFF'})
        text.replace(QChar(unusable), QChar::ReplacementCharacter);
    return text;
}

// Spreadsheets read "_xHHHH_" as an escaped character, and libxlsxwriter's own escapes begin with "_". An underscore
// that would start such a sequence is itself escaped as "_x005F_", as Excel writes it, so the text reads back as given.
std::string stored_text(QString text)
{
    static const QRegularExpression escape_start(
        QStringLiteral("_(?=x[0-9A-Fa-f]{4}[_\\x{01}-\\x{08}\\x{0B}-\\x{1F}])"));
    // Nearly every cell has no "_x"; the expression would cost more than the rest of the cell's preparation.
    if (text.contains(QLatin1String("_x")))
        text.replace(escape_start, QStringLiteral("_x005F_"));
    return text.toStdString();
}

// East Asian wide and fullwidth characters take two columns of a spreadsheet's default font.
bool is_wide(char32_t c)
{
    static constexpr std::pair<char32_t, char32_t> wide_ranges[] = {
        {0x1100, 0x115F}, {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
        {0xA000, 0xA4CF}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},
        {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
    };
    return std::any_of(std::begin(wide_ranges), std::end(wide_ranges),
                       [c](const auto& range) { return c >= range.first && c <= range.second; });
}

int display_width(const QString& text)
{
    int width = 0;
    for (const char32_t c : text.toUcs4())
        width += is_wide(c) ? 2 : 1;
    return width;
}

std::string row_failure(std::size_t sheet_row, int column, const QString& reason, const QString& file_name)
{
    return QStringLiteral("第%1行「%2」%3: '%4'")
        .arg(sheet_row)
        .arg(qt_text(record_columns[column]), reason, file_name)
        .toStdString();
}

qsizetype code_points(const std::string& utf8)
{
    return std::count_if(utf8.begin(), utf8.end(),
                         [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; });
}

// Checks every cell before anything is written, so a sheet Excel could not open never replaces a good one.
std::optional<std::string> prepare_sheet(const WorksheetContent& content, const QString& file_name, Sheet& sheet)
{
    sheet.name = content.name.toStdString();
    sheet.number_columns = content.number_columns;
    for (int column = 0; column < kColumnCount; ++column)
        sheet.widths[column] = display_width(QString::fromUtf8(content.headings[column])) + kFilterButtonWidth;
    sheet.cells.reserve(content.rows.size() + 1);
    sheet.cells.push_back(content.headings);
    for (const SheetRow& row : content.rows) {
        SheetRow& cells = sheet.cells.emplace_back();
        for (int column = 0; column < kColumnCount; ++column) {
            const QString text = shown_text(row[column]);
            if (text.size() > kMaxCellLength)
                return row_failure(sheet.cells.size(), column,
                                   QStringLiteral("超过Excel单元格上限%1个字符").arg(kMaxCellLength), file_name);
            cells[column] = stored_text(text);
            // Escaping "_x" lengthens the stored text, which the writer limits as well.
            if (cells[column].size() > std::size_t(kMaxCellLength) && code_points(cells[column]) > kMaxCellLength)
                return row_failure(sheet.cells.size(), column,
                                   QStringLiteral("超过Excel单元格上限%1个字符").arg(kMaxCellLength), file_name);
            sheet.widths[column] = std::max(sheet.widths[column], display_width(text) + 1.0);
        }
    }
    for (double& width : sheet.widths)
        width = std::min(width, kMaxColumnWidth);
    return std::nullopt;
}

std::optional<std::string> close_failure(lxw_error error, int os_error, const ReplacingFile& file)
{
    // libxlsxwriter reports file errors by its own code only; the system's reason is still in errno.
    if (os_error != 0 && (error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE ||
                          error == LXW_ERROR_ZIP_FILE_OPERATION || error == LXW_ERROR_ZIP_CLOSE))
        return file.describe(std::error_code(os_error, std::generic_category()));
    return (QString::fromUtf8(lxw_strerror(error)) + QStringLiteral(": '") + file.file_name() + u'\'').toStdString();
}

lxw_error write_cell(lxw_worksheet* worksheet, const Sheet& sheet, std::size_t row, int column)
{
    const std::string& text = sheet.cells[row][column];
    const auto at_row = static_cast<lxw_row_t>(row);
    const auto at_column = static_cast<lxw_col_t>(column);
    if (row > 0 && sheet.number_columns[column]) {
        long long number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error == std::errc() && end == text.data() + text.size())
            return worksheet_write_number(worksheet, at_row, at_column, static_cast<double>(number), nullptr);
    }
    // An empty text is left as a blank cell: libxlsxwriter writes no cell for it.
    return worksheet_write_string(worksheet, at_row, at_column, text.c_str(), nullptr);
}

std::optional<std::string> write_sheet(lxw_workbook* book, const Sheet& sheet, const ReplacingFile& file)
{
    lxw_worksheet* worksheet = workbook_add_worksheet(book, sheet.name.c_str());
    if (!worksheet)
        return close_failure(LXW_ERROR_MEMORY_MALLOC_FAILED, 0, file);
    for (std::size_t row = 0; row < sheet.cells.size(); ++row) {
        for (int column = 0; column < kColumnCount; ++column) {
            const lxw_error error = write_cell(worksheet, sheet, row, column);
            if (error != LXW_NO_ERROR)
                return row_failure(row + 1, column, QString::fromUtf8(lxw_strerror(error)), file.file_name());
        }
    }
    for (int column = 0; column < kColumnCount; ++column)
        worksheet_set_column(worksheet, column, column, sheet.widths[column], nullptr);
    worksheet_freeze_panes(worksheet, 1, 0);
    worksheet_autofilter(worksheet, 0, 0, static_cast<lxw_row_t>(sheet.cells.size() - 1), kColumnCount - 1);
    worksheet_ignore_errors(worksheet, LXW_IGNORE_NUMBER_STORED_AS_TEXT, "A1:XFD1048576");
    return std::nullopt;
}

std::optional<std::string> write_sheets(const std::vector<Sheet>& sheets, const ReplacingFile& file)
{
    Workbook book(workbook_new(file.temporary_path_utf8().c_str()));
    if (!book)
        return close_failure(LXW_ERROR_MEMORY_MALLOC_FAILED, 0, file);
    for (const Sheet& sheet : sheets) {
        if (auto failure = write_sheet(book.get(), sheet, file))
            return failure;
    }
    errno = 0;
    if (const lxw_error error = workbook_close(book.release()); error != LXW_NO_ERROR)
        return close_failure(error, errno, file);
    return std::nullopt;
}

} // namespace

SheetRow record_heading()
{
    SheetRow heading;
    for (std::size_t column = 0; column < record_columns.size(); ++column)
        heading[column] = std::string(record_columns[column]);
    return heading;
}

std::optional<std::string> write_workbook(const QString& target_path, const std::vector<SheetRow>& rows)
{
    WorksheetContent sheet{QStringLiteral("Sheet1"), record_heading(), rows, {}};
    return write_workbook(target_path, std::span<const WorksheetContent>(&sheet, 1));
}

std::optional<std::string> write_workbook(const QString& target_path, std::span<const WorksheetContent> sheets)
{
    ReplacingFile file(target_path);
    std::vector<Sheet> prepared(sheets.size());
    for (std::size_t index = 0; index < sheets.size(); ++index) {
        if (auto failure = prepare_sheet(sheets[index], file.file_name(), prepared[index]))
            return failure;
    }
    if (auto failure = file.open())
        return failure;
    if (auto failure = write_sheets(prepared, file))
        return failure;
    if (auto failure = check_workbook_package(file.temporary_path(), file.file_name()))
        return failure;
    return file.commit();
}

} // namespace ostrel
