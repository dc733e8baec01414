// SPDX-License-Identifier: MIT
#include "lookup/table_text.h"

#include "lookup/kept_characters.h"

namespace ostrel {

namespace {

constexpr int kCellCount = 8;
// Nested cells repeat their text in every enclosing cell that is read; past this much the page is refused rather
// than let the records outgrow the page many times over.
constexpr std::size_t kRepeatedTextAllowance = std::size_t(16) << 20;

// The field that cell `slot` of a row fills, or -1 for a cell that is not read.
int field_of_cell(int slot)
{
    switch (slot) {
    case 0:
        return 0;
    case 2:
        return 1;
    case 7:
        return 2;
    case 5:
        return 3;
    case 6:
        return 4;
    default:
        return -1;
    }
}

std::string TrainRecord::*const kFieldsRead[] = {&TrainRecord::train_no, &TrainRecord::start_station,
                                                 &TrainRecord::end_station, &TrainRecord::pass_arrival_time,
                                                 &TrainRecord::pass_departure_time};

} // namespace

ParseResult failed_parse(std::string reason)
{
    ParseResult result;
    result.outcome = ParseOutcome::Failed;
    result.error = std::move(reason);
    return result;
}

void TableText::open_row()
{
    open_rows_.push_back(rows_.size());
    // The first row is the heading: its cells are never read, but rows nested in it count.
    if (!rows_.empty())
        filling_rows_.push_back(rows_.size());
    rows_.emplace_back();
}

void TableText::close_row()
{
    // Rows opened after this one lie inside it and are closed already, so it can only be the last one filling.
    if (!filling_rows_.empty() && filling_rows_.back() == open_rows_.back())
        filling_rows_.pop_back();
    open_rows_.pop_back();
}

// A cell belongs to every open row, nested tables included, that has fewer than eight cells so far. A row leaves the
// list once full, so the work stays in proportion to the rows, however deep they nest.
void TableText::open_cell(std::uintptr_t element)
{
    std::size_t kept = 0;
    for (const std::size_t row : filling_rows_) {
        const int field = field_of_cell(rows_[row].cells++);
        if (field >= 0) {
            rows_[row].text[field].begin = text_.size();
            open_cells_.push_back({element, row, field});
        }
        if (rows_[row].cells < kCellCount)
            filling_rows_[kept++] = row;
    }
    filling_rows_.resize(kept);
}

void TableText::close_element(std::uintptr_t element)
{
    while (!open_cells_.empty() && open_cells_.back().cell == element) {
        rows_[open_cells_.back().row].text[open_cells_.back().field].end = text_.size();
        open_cells_.pop_back();
    }
}

ParseResult TableText::records(std::string_view station_name, bool restore) const
{
    if (const std::string problem = too_much_text(); !problem.empty())
        return failed_parse(problem);
    ParseResult result;
    result.outcome = ParseOutcome::Parsed;
    result.records.reserve(rows_.empty() ? 0 : rows_.size() - 1);
    for (std::size_t i = 1; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (row.cells < kCellCount)
            return failed_parse("row " + std::to_string(i) + " has fewer than eight cells");
        TrainRecord& record = result.records.emplace_back();
        for (std::size_t field = 0; field < row.text.size(); ++field) {
            const std::string_view text = text_of(row.text[field]);
            record.*kFieldsRead[field] =
                restore ? trim_unicode_space(restore_kept_characters(text)) : trim_unicode_space(text);
        }
        record.train_type = std::string(class_train(record.start_station, record.end_station, station_name));
    }
    return result;
}

std::string TableText::too_much_text() const
{
    std::size_t total = 0;
    for (std::size_t i = 1; i < rows_.size(); ++i)
        for (const Range& range : rows_[i].text)
            total += range.end - range.begin;
    if (total <= 2 * text_.size() + kRepeatedTextAllowance)
        return {};
    return "nested cells repeat " + std::to_string(total) + " bytes of text";
}

} // namespace ostrel
