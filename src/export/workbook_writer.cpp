// SPDX-License-Identifier: MIT
#include "export/workbook_writer.h"

#include "export/safe_file.h"
#include "export/workbook_file.h"
#include "model/qt_text.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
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
// Light amber and light blue, the hues of the window's two tints in the same turn, each dark enough to print as a
// visible grey in black and white while black text stays easy to read on it.
constexpr lxw_color_t kGroupTints[] = {0xFFE08A, 0xBDD7EE};
// A note's box, in pixels: about one column of the note's small font per display column, between Excel's default
// width and a box that still fits beside the sheet.
constexpr int kNotePixelsPerColumn = 6;
constexpr int kNotePadding = 12;
constexpr int kNoteMinWidth = 128;
constexpr int kNoteMaxWidth = 320;
constexpr int kNoteLineHeight = 15;

struct WorkbookFree {
    void operator()(lxw_workbook* book) const { lxw_workbook_free(book); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookFree>;

// Cell texts ready for libxlsxwriter, heading row first, and each column's width.
struct Sheet {
    std::string name;
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> cells;
    std::vector<double> widths;
    std::vector<bool> number_columns;
    std::vector<std::optional<lxw_color_t>> tints;          // per row of cells
    std::vector<std::pair<std::size_t, std::string>> notes; // row of cells, note text ready for the writer

    int column_count() const { return static_cast<int>(headings.size()); }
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
    if (c < wide_ranges[0].first)
        return false; // every letter, digit and sign of a train number or a time
    if (c >= 0x4E00 && c <= 0x9FFF)
        return true; // the unified ideographs, nearly every character of a station's name
    return std::any_of(std::begin(wide_ranges), std::end(wide_ranges),
                       [c](const auto& range) { return c >= range.first && c <= range.second; });
}

int display_width(QStringView text)
{
    int width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        width += is_wide(c) ? 2 : 1;
    }
    return width;
}

// A cell's text as stored, its length as Excel counts it and its display width.
struct PreparedCell {
    std::string stored;
    qsizetype length = 0;
    int width = 0;
};

// One character of well-formed UTF-8 at `at`, moving past it; nothing when the bytes there are not one.
std::optional<char32_t> next_character(const unsigned char*& at, const unsigned char* end)
{
    const unsigned char lead = *at;
    const int size = lead < 0x80                    ? 1
                     : lead >= 0xC2 && lead <= 0xDF ? 2
                     : lead >= 0xE0 && lead <= 0xEF ? 3
                     : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                    : 0;
    if (size == 0 || end - at < size)
        return std::nullopt;
    if (size == 1)
        return *at++;
    // The second byte's range also refuses overlong forms, surrogates and code points past U+10FFFF.
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (at[1] < low || at[1] > high)
        return std::nullopt;
    char32_t c = lead & (0x7F >> size);
    for (int i = 1; i < size; ++i) {
        if ((at[i] & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (at[i] & 0x3F);
    }
    at += size;
    return c;
}

// Valid UTF-8 with nothing to replace or escape, as nearly every cell is, read from its bytes; nothing for any other
// cell. U+FFFD may stand for malformed input, and a leading byte-order mark is left to the conversion's rules.
std::optional<PreparedCell> plain_cell(const std::string& cell)
{
    const auto* at = reinterpret_cast<const unsigned char*>(cell.data());
    const auto* end = at + cell.size();
    if (cell.starts_with("\xEF\xBB\xBF"))
        return std::nullopt;
    PreparedCell prepared;
    while (at < end) {
        if (*at == '_' && end - at > 1 && at[1] == 'x')
            return std::nullopt;
        const std::optional<char32_t> c = next_character(at, end);
        if (!c || *c == 0 || *c == 0xFFFD || *c == 0xFFFE || *c == 0xFFFF)
            return std::nullopt;
        prepared.length += *c >= 0x10000 ? 2 : 1;
        prepared.width += is_wide(*c) ? 2 : 1;
    }
    prepared.stored = cell;
    return prepared;
}

PreparedCell prepare_cell(const std::string& cell)
{
    if (std::optional<PreparedCell> plain = plain_cell(cell))
        return std::move(*plain);
    const QString shown = shown_text(cell);
    return {stored_text(shown), shown.size(), display_width(shown)};
}

// A note's text as stored: libxlsxwriter escapes no control character in a note, and XML cannot carry them.
std::string note_text(const std::string& note)
{
    QString text = shown_text(note);
    for (QChar& c : text) {
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            c = QChar::ReplacementCharacter;
    }
    return text.toStdString();
}

std::string row_failure(std::size_t sheet_row, const std::string& heading, const QString& reason,
                        const QString& file_name)
{
    return QStringLiteral("第%1行「%2」%3: '%4'").arg(sheet_row).arg(qt_text(heading), reason, file_name).toStdString();
}

qsizetype code_points(const std::string& utf8)
{
    return std::count_if(utf8.begin(), utf8.end(),
                         [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; });
}

void prepare_marks(RowMarks marks, Sheet& sheet)
{
    sheet.tints.assign(sheet.cells.size(), std::nullopt);
    for (std::size_t row = 0; row < marks.size() && row + 1 < sheet.cells.size(); ++row) {
        if (const std::optional<DuplicateMark>& mark = marks[row]) {
            sheet.tints[row + 1] = kGroupTints[mark->group % 2];
            sheet.notes.emplace_back(row + 1, note_text(mark->note));
        }
    }
}

// Checks every cell before anything is written, so a sheet Excel could not open never replaces a good one.
template <typename Rows>
std::optional<std::string> prepare_sheet(const QString& name, std::vector<std::string> headings, const Rows& rows,
                                         const QString& file_name, Sheet& sheet)
{
    sheet.name = name.toStdString();
    sheet.headings = std::move(headings);
    const int columns = sheet.column_count();
    sheet.number_columns.resize(sheet.headings.size());
    for (int column = 0; column < columns; ++column)
        sheet.widths.push_back(display_width(QString::fromStdString(sheet.headings[column])) + kFilterButtonWidth);
    sheet.cells.reserve(rows.size() + 1);
    sheet.cells.push_back(sheet.headings);
    const QString too_long = QStringLiteral("超过Excel单元格上限%1个字符").arg(kMaxCellLength);
    for (const auto& row : rows) {
        if (std::size(row) != sheet.headings.size())
            return row_failure(sheet.cells.size() + 1, sheet.headings.front(), QStringLiteral("列数与标题行不符"),
                               file_name);
        std::vector<std::string>& cells = sheet.cells.emplace_back(sheet.headings.size());
        for (int column = 0; column < columns; ++column) {
            PreparedCell prepared = prepare_cell(row[column]);
            if (prepared.length > kMaxCellLength)
                return row_failure(sheet.cells.size(), sheet.headings[column], too_long, file_name);
            cells[column] = std::move(prepared.stored);
            // Escaping "_x" lengthens the stored text, which the writer limits as well.
            if (cells[column].size() > std::size_t(kMaxCellLength) && code_points(cells[column]) > kMaxCellLength)
                return row_failure(sheet.cells.size(), sheet.headings[column], too_long, file_name);
            sheet.widths[column] = std::max(sheet.widths[column], prepared.width + 1.0);
        }
    }
    for (double& width : sheet.widths)
        width = std::min(width, kMaxColumnWidth);
    sheet.tints.assign(sheet.cells.size(), std::nullopt);
    return std::nullopt;
}

lxw_error write_cell(lxw_worksheet* worksheet, const Sheet& sheet, std::size_t row, int column, lxw_format* format)
{
    const std::string& text = sheet.cells[row][column];
    const auto at_row = static_cast<lxw_row_t>(row);
    const auto at_column = static_cast<lxw_col_t>(column);
    if (row > 0 && sheet.number_columns[column]) {
        long long number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error == std::errc() && end == text.data() + text.size())
            return worksheet_write_number(worksheet, at_row, at_column, static_cast<double>(number), format);
    }
    // An empty text is left as a blank cell: libxlsxwriter writes no cell for it, or a blank one with the fill.
    return worksheet_write_string(worksheet, at_row, at_column, text.c_str(), format);
}

// A box wide enough for a short note on one line, a longer one wrapped on a few.
lxw_error write_note(lxw_worksheet* worksheet, std::size_t row, const std::string& note)
{
    const int text_width = display_width(QString::fromUtf8(note)) * kNotePixelsPerColumn;
    const int width = std::clamp(text_width + kNotePadding, kNoteMinWidth, kNoteMaxWidth);
    const int lines = (text_width + width - kNotePadding - 1) / (width - kNotePadding);
    lxw_comment_options options{};
    options.width = static_cast<std::uint16_t>(width);
    options.height = static_cast<std::uint16_t>(std::max(lines, 1) * kNoteLineHeight + kNotePadding);
    return worksheet_write_comment_opt(worksheet, static_cast<lxw_row_t>(row), 0, note.c_str(), &options);
}

using TintFormats = std::map<lxw_color_t, lxw_format*>;

std::optional<std::string> write_sheet(lxw_workbook* book, const Sheet& sheet, const TintFormats& tint_formats,
                                       const ReplacingFile& file)
{
    lxw_worksheet* worksheet = workbook_add_worksheet(book, sheet.name.c_str());
    if (!worksheet)
        return workbook_failure(LXW_ERROR_MEMORY_MALLOC_FAILED, 0, file);
    const int columns = sheet.column_count();
    for (std::size_t row = 0; row < sheet.cells.size(); ++row) {
        lxw_format* format = sheet.tints[row] ? tint_formats.at(*sheet.tints[row]) : nullptr;
        for (int column = 0; column < columns; ++column) {
            const lxw_error error = write_cell(worksheet, sheet, row, column, format);
            if (error != LXW_NO_ERROR)
                return row_failure(row + 1, sheet.headings[column], QString::fromUtf8(lxw_strerror(error)),
                                   file.file_name());
        }
    }
    for (const auto& [row, note] : sheet.notes) {
        if (const lxw_error error = write_note(worksheet, row, note); error != LXW_NO_ERROR)
            return row_failure(row + 1, sheet.headings.front(), QString::fromUtf8(lxw_strerror(error)),
                               file.file_name());
    }
    for (int column = 0; column < columns; ++column)
        worksheet_set_column(worksheet, column, column, sheet.widths[column], nullptr);
    worksheet_freeze_panes(worksheet, 1, 0);
    worksheet_autofilter(worksheet, 0, 0, static_cast<lxw_row_t>(sheet.cells.size() - 1),
                         static_cast<lxw_col_t>(columns - 1));
    worksheet_ignore_errors(worksheet, LXW_IGNORE_NUMBER_STORED_AS_TEXT, "A1:XFD1048576");
    return std::nullopt;
}

// Each sheet's texts are let go of once the writer holds them, before it writes and compresses the package.
std::optional<std::string> write_sheets(std::vector<Sheet>& sheets, const ReplacingFile& file)
{
    const PartWatch watch;
    Workbook book(workbook_new(file.temporary_path_utf8().c_str()));
    if (!book)
        return workbook_failure(LXW_ERROR_MEMORY_MALLOC_FAILED, 0, file);
    // One format per colour, shared by every row of that colour.
    TintFormats tint_formats;
    for (const Sheet& sheet : sheets) {
        for (const std::optional<lxw_color_t>& tint : sheet.tints) {
            if (!tint || tint_formats.contains(*tint))
                continue;
            lxw_format* format = workbook_add_format(book.get());
            if (!format)
                return workbook_failure(LXW_ERROR_MEMORY_MALLOC_FAILED, 0, file);
            format_set_bg_color(format, *tint);
            tint_formats.emplace(*tint, format);
        }
    }
    for (Sheet& sheet : sheets) {
        if (auto failure = write_sheet(book.get(), sheet, tint_formats, file))
            return failure;
        sheet.cells = {};
    }
    return close_and_check(book.release(), file, watch);
}

} // namespace

SheetRow record_heading()
{
    SheetRow heading;
    for (std::size_t column = 0; column < record_columns.size(); ++column)
        heading[column] = std::string(record_columns[column]);
    return heading;
}

std::optional<std::string> write_workbook(const QString& target_path, const std::vector<SheetRow>& rows, RowMarks marks)
{
    WorksheetContent sheet{QStringLiteral("Sheet1"), record_heading(), rows, {}, marks};
    return write_workbook(target_path, std::span<const WorksheetContent>(&sheet, 1));
}

namespace {

std::optional<std::string> write_prepared(ReplacingFile& file, std::vector<Sheet>& prepared)
{
    if (auto failure = file.open())
        return failure;
    if (auto failure = write_sheets(prepared, file))
        return failure;
    return file.commit();
}

std::optional<std::string> prepare_any(const WorksheetContent& content, const QString& file_name, Sheet& sheet)
{
    if (auto failure = prepare_sheet(content.name, {content.headings.begin(), content.headings.end()}, content.rows,
                                     file_name, sheet))
        return failure;
    sheet.number_columns.assign(content.number_columns.begin(), content.number_columns.end());
    prepare_marks(content.marks, sheet);
    return std::nullopt;
}

std::optional<std::string> prepare_any(const TextSheet& content, const QString& file_name, Sheet& sheet)
{
    if (auto failure = prepare_sheet(content.name, content.headings, content.rows, file_name, sheet))
        return failure;
    if (!content.number_columns.empty())
        sheet.number_columns = content.number_columns;
    sheet.number_columns.resize(sheet.headings.size());
    for (std::size_t row = 0; row < content.row_tints.size() && row + 1 < sheet.tints.size(); ++row)
        sheet.tints[row + 1] = content.row_tints[row];
    return std::nullopt;
}

} // namespace

std::optional<std::string> write_workbook(const QString& target_path, std::span<const AnySheet> sheets)
{
    ReplacingFile file(target_path);
    std::vector<Sheet> prepared(sheets.size());
    for (std::size_t index = 0; index < sheets.size(); ++index) {
        const auto failure =
            std::visit([&](const auto& content) { return prepare_any(content, file.file_name(), prepared[index]); },
                       sheets[index]);
        if (failure)
            return failure;
    }
    return write_prepared(file, prepared);
}

std::optional<std::string> write_workbook(const QString& target_path, std::span<const WorksheetContent> sheets)
{
    const std::vector<AnySheet> any(sheets.begin(), sheets.end());
    return write_workbook(target_path, std::span<const AnySheet>(any));
}

std::optional<std::string> write_workbook(const QString& target_path, const TextSheet& sheet)
{
    const AnySheet any = sheet;
    return write_workbook(target_path, std::span<const AnySheet>(&any, 1));
}

} // namespace ostrel
