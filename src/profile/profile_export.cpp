// SPDX-License-Identifier: MIT
#include "profile/profile_export.h"

#include "export/exporter.h"
#include "export/workbook_file.h"
#include "profile/profile_colours.h"
#include "profile/profile_figures.h"

#include <span>
#include <vector>

namespace ostrel {

namespace {

// Builds the profile workbook: a table of trains per hour, two charts that draw from its cells,
// and the figures below. The column and row constants are the shared layout that headings, sum
// formulas and chart ranges rely on, so a change to one must fit the others. export_profile first
// checks the station name, then hands fill_profile to write_filled_workbook as the step that fills
// the book. There the sheet and formats are made and checked before anything is written with them.
const char* const kSheetName = "概况";
// Columns of the table: the hour, the classes, their sum, then the kinds.
constexpr lxw_col_t kFirstClassColumn = 1;
constexpr lxw_col_t kClassSumColumn = kFirstClassColumn + kTrainClassCount;
// With five classes and three kinds, the classes take columns 1 to 5 (B to F), their sum 6 (G),
// the kinds 7 to 9 (H to J), and the charts start at 11 (L).
constexpr lxw_col_t kFirstKindColumn = kClassSumColumn + 1;
constexpr lxw_col_t kLastColumn = kFirstKindColumn + kCallKindCount - 1;
// Rows count from 0 with the headings in row 0: the 24 hours fill rows 1 to 24, the sums row 25,
// and the figures start at 27 after one empty row.
constexpr lxw_row_t kSumRow = kHours + 1;
constexpr lxw_row_t kFiguresRow = kSumRow + 2;
// Right of the table, one chart above the other.
constexpr lxw_col_t kChartColumn = kLastColumn + 2;
constexpr lxw_row_t kChartRows = 20;
constexpr int kChartWidth = 640;
// A row is 20 pixels high by default, so a chart covers kChartRows rows and the next can start
// right below it.
constexpr int kChartHeight = kChartRows * 20;
// libxlsxwriter's size of a chart at scale 1.
constexpr int kDefaultChartWidth = 480;
constexpr int kDefaultChartHeight = 288;
// Excel's limit on a cell's text, in UTF-16 units.
constexpr qsizetype kMaxCellLength = 32767;

struct Formats {
    lxw_format* heading = nullptr;
    lxw_format* hour = nullptr;
};

// Train numbers come from the site: a character XML cannot carry becomes U+FFFD, and a list longer than a cell
// holds is cut, marked with an ellipsis.
std::string cell_text(const std::string& text)
{
    QString cell = QString::fromUtf8(text);
    for (QChar& c : cell) {
        if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n') || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            c = QChar::ReplacementCharacter;
    }
    if (cell.size() > kMaxCellLength) {
        // One unit is left for the ellipsis: 32766 kept and 1 added make 32767. A cut between the
        // halves of a surrogate pair would leave a broken character, so the high half is dropped
        // too.
        qsizetype kept = kMaxCellLength - 1;
        if (cell[kept - 1].isHighSurrogate())
            --kept;
        cell = cell.first(kept) + u'…';
    }
    return cell.toStdString();
}

// Works for columns 0 to 25, A to Z; the table ends at column 9, J.
std::string column_letter(lxw_col_t column)
{
    return std::string(1, static_cast<char>('A' + column));
}

// "=SUM(B2:F2)" over columns first..last of a row, or "=SUM(B2:B25)" down a column.
std::string row_sum(lxw_row_t row, lxw_col_t first, lxw_col_t last)
{
    // The library counts rows from 0, formulas from 1.
    const std::string at = std::to_string(row + 1);
    return "=SUM(" + column_letter(first) + at + ":" + column_letter(last) + at + ")";
}

// Covers the hour rows only: the sum row, 26 in Excel's count, stays out, or its formula would
// include itself.
std::string column_sum(lxw_col_t column)
{
    const std::string letter = column_letter(column);
    return "=SUM(" + letter + "2:" + letter + std::to_string(kHours + 1) + ")";
}

// The order must follow the column constants, since write_table puts name i in column i and the
// charts take their series names from these cells.
std::vector<std::string> headings()
{
    std::vector<std::string> names = {"时段"};
    for (std::size_t index = 0; index < kTrainClassCount; ++index)
        names.emplace_back(train_class_name(static_cast<TrainClass>(index)));
    names.emplace_back("合计");
    for (std::size_t index = 0; index < kCallKindCount; ++index)
        names.emplace_back(call_kind_name(static_cast<CallKind>(index)));
    return names;
}

void write_hour_row(lxw_worksheet* sheet, const StationProfile& profile, int hour, const Formats& formats)
{
    const auto row = static_cast<lxw_row_t>(hour + 1);
    const auto& classes = profile.by_class[static_cast<std::size_t>(hour)];
    const auto& kinds = profile.by_kind[static_cast<std::size_t>(hour)];
    // Stored as a number and shown through the format: 8 appears as 08时.
    worksheet_write_number(sheet, row, 0, hour, formats.hour);
    for (std::size_t index = 0; index < classes.size(); ++index)
        worksheet_write_number(sheet, row, kFirstClassColumn + static_cast<lxw_col_t>(index), classes[index], nullptr);
    // Only the classes are summed, as the kinds count the same trains a second time. The library
    // does not calculate formulas, so the result is passed along for programs that show the stored
    // value without recalculating.
    worksheet_write_formula_num(sheet, row, kClassSumColumn,
                                row_sum(row, kFirstClassColumn, kClassSumColumn - 1).c_str(), nullptr,
                                profile.hour_total(hour));
    for (std::size_t index = 0; index < kinds.size(); ++index)
        worksheet_write_number(sheet, row, kFirstKindColumn + static_cast<lxw_col_t>(index), kinds[index], nullptr);
}

// Computes the result stored with each formula of the sum row, choosing the source by the layout
// write_hour_row uses: column 3 adds up by_class[at][2], column 8 by_kind[at][1].
double column_total(const StationProfile& profile, lxw_col_t column)
{
    double total = 0;
    for (int hour = 0; hour < kHours; ++hour) {
        const auto at = static_cast<std::size_t>(hour);
        if (column == kClassSumColumn)
            total += profile.hour_total(hour);
        else if (column < kClassSumColumn)
            total += profile.by_class[at][column - kFirstClassColumn];
        else
            total += profile.by_kind[at][column - kFirstKindColumn];
    }
    return total;
}

void write_table(lxw_worksheet* sheet, const StationProfile& profile, const Formats& formats)
{
    const std::vector<std::string> names = headings();
    for (std::size_t column = 0; column < names.size(); ++column)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column), names[column].c_str(), formats.heading);
    for (int hour = 0; hour < kHours; ++hour)
        write_hour_row(sheet, profile, hour, formats);
    worksheet_write_string(sheet, kSumRow, 0, "合计", formats.heading);
    for (lxw_col_t column = kFirstClassColumn; column <= kLastColumn; ++column)
        worksheet_write_formula_num(sheet, kSumRow, column, column_sum(column).c_str(), formats.heading,
                                    column_total(profile, column));
    // Wide enough for the figures' labels below the table, "Z/T/K 直特快" the longest.
    worksheet_set_column(sheet, 0, 0, 13, nullptr);
    worksheet_set_column(sheet, kFirstClassColumn, kLastColumn, 12, nullptr);
    worksheet_freeze_panes(sheet, 1, 1);
    // Printed, the table and its charts share a page's width.
    worksheet_set_landscape(sheet);
    // One page wide, and 0 for as many pages tall as needed.
    worksheet_fit_to_pages(sheet, 1, 0);
}

void write_figures(lxw_worksheet* sheet, const QString& station, const StationProfile& profile, const Formats& formats)
{
    lxw_row_t row = kFiguresRow;
    const std::string title = station.toStdString() + "：共" + std::to_string(profile.total) + "趟";
    worksheet_write_string(sheet, row++, 0, title.c_str(), formats.heading);
    for (const ProfileFigure& figure : profile_figures(profile)) {
        worksheet_write_string(sheet, row, 0, figure.label.c_str(), formats.heading);
        worksheet_write_string(sheet, row++, 1, cell_text(figure.text).c_str(), nullptr);
    }
}

// A stacked column per hour, one series per table column, coloured as the window draws them.
void add_chart(lxw_workbook* book, lxw_worksheet* sheet, const std::string& title, lxw_col_t first_column,
               std::span<const std::uint32_t> colours, lxw_row_t at_row)
{
    lxw_chart* chart = workbook_add_chart(book, LXW_CHART_COLUMN_STACKED);
    // One series per colour, so the palette's length must equal the number of table columns this
    // chart draws from first_column on.
    for (std::size_t index = 0; index < colours.size(); ++index) {
        const auto column = static_cast<lxw_col_t>(first_column + index);
        lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
        // Rows 1 to kHours, both included: the sum row stays out, or it would dwarf the hours.
        chart_series_set_categories(series, kSheetName, 1, 0, kHours, 0);
        chart_series_set_values(series, kSheetName, 1, column, kHours, column);
        chart_series_set_name_range(series, kSheetName, 0, column);
        lxw_chart_fill fill{};
        fill.color = colours[index];
        chart_series_set_fill(series, &fill);
    }
    chart_set_series_gap(chart, 40);
    chart_title_set_name(chart, title.c_str());
    chart_axis_set_name(chart->x_axis, "时段");
    chart_axis_set_name(chart->y_axis, "列车（趟）");
    chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
    lxw_chart_options options{};
    // The library takes factors, not pixels: 640 / 480 is about 1.33 and 400 / 288 about 1.39.
    options.x_scale = kChartWidth / double(kDefaultChartWidth);
    options.y_scale = kChartHeight / double(kDefaultChartHeight);
    worksheet_insert_chart_opt(sheet, at_row, kChartColumn, chart, &options);
}

std::optional<std::string> fill_profile(lxw_workbook* book, const QString& station, const StationProfile& profile)
{
    lxw_worksheet* sheet = workbook_add_worksheet(book, kSheetName);
    Formats formats{workbook_add_format(book), workbook_add_format(book)};
    if (!sheet || !formats.heading || !formats.hour)
        return std::string("内存不足");
    format_set_bold(formats.heading);
    format_set_num_format(formats.hour, "00\"时\"");
    write_table(sheet, profile, formats);
    const std::string name = station.toStdString();
    add_chart(book, sheet, name + " 每小时列车（按类别）", kFirstClassColumn, kClassColours, 1);
    // The first chart starts at row 1 and covers 20 rows, so this one starts at row 21.
    add_chart(book, sheet, name + " 每小时列车（始发/终到/过路）", kFirstKindColumn, kKindColours, 1 + kChartRows);
    write_figures(sheet, station, profile, formats);
    return std::nullopt;
}

} // namespace

QString profile_file_name(const QString& station)
{
    return station + QStringLiteral("_概况.xlsx");
}

std::optional<std::string> export_profile(const QString& directory, const QString& station,
                                          const StationProfile& profile)
{
    const QString file_name = profile_file_name(station);
    // Asked before the path is built, so a refused name never reaches write_filled_workbook.
    if (const auto reason = refusal_reason(station))
        return (*reason + QStringLiteral(": '") + file_name + u'\'').toStdString();
    return write_filled_workbook(path_in(directory, file_name),
                                 [&](lxw_workbook* book) { return fill_profile(book, station, profile); });
}

} // namespace ostrel
