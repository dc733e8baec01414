// SPDX-License-Identifier: MIT
#pragma once

#include "lookup/schedule_parser.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// A failed parse, with its reason.
ParseResult failed_parse(std::string reason);

// The first table's rows and read cells, told in document order by whoever walks the page: the tree's walk and the
// plain-page reader feed the same steps, so both make records the same way.
//
// A cell's text is kept once, as a range of one buffer that holds the table's read text in document order: a
// nested cell's text is then shared by every enclosing cell instead of copied into each, and memory follows the
// page, not its nesting.
class TableText {
public:
    // A tr starts; the first is the heading, whose cells are never read.
    void open_row();
    // The innermost open tr ends.
    void close_row();
    // A td starts; `element` names it until close_element.
    void open_cell(std::uintptr_t element);
    // The element `element` ends: the read cells it opened take the text up to here.
    void close_element(std::uintptr_t element);
    // Text inside the table; kept only while a read cell is open.
    void add_text(std::string_view text)
    {
        if (!open_cells_.empty())
            text_.append(text);
    }
    bool reading_cell() const { return !open_cells_.empty(); }

    // restore: whether the page's kept characters were swapped for stand-ins before parsing.
    ParseResult records(std::string_view station_name, bool restore) const;

private:
    static constexpr std::size_t kReadFields = 5;
    struct Range {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    struct Row {
        int cells = 0;
        std::array<Range, kReadFields> text;
    };
    // A read cell that is open: its text ends where the cell closes.
    struct OpenCell {
        std::uintptr_t cell;
        std::size_t row;
        int field;
    };

    std::string_view text_of(Range range) const
    {
        return std::string_view(text_).substr(range.begin, range.end - range.begin);
    }
    std::string too_much_text() const;

    std::vector<Row> rows_;                 // every tr of the table in document order, the heading row first
    std::vector<std::size_t> open_rows_;    // rows whose tr is open, outermost first
    std::vector<std::size_t> filling_rows_; // open data rows with fewer than eight cells, outermost first
    std::vector<OpenCell> open_cells_;      // read cells that are open, outermost first
    std::string text_;                      // the text of every read cell, once, in document order
};

} // namespace ostrel
