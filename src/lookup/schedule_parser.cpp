// SPDX-License-Identifier: MIT
#include "lookup/schedule_parser.h"

#include "lookup/kept_characters.h"
#include "lookup/page_tree.h"

#include <QByteArrayView>
#include <QChar>
#include <gumbo.h>

#include <array>
#include <climits>
#include <cstring>

namespace ostrel {

namespace {

constexpr int kCellCount = 8;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kByteOrderMark = 0xFEFF;
// Nested cells repeat their text in every enclosing cell that is read; past this much the page is refused rather
// than let the records outgrow the page many times over.
constexpr std::size_t kRepeatedTextAllowance = std::size_t(16) << 20;

ParseResult failure(std::string reason)
{
    ParseResult result;
    result.outcome = ParseOutcome::Failed;
    result.error = std::move(reason);
    return result;
}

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

std::string TrainRecord::*const kReadFields[] = {&TrainRecord::train_no, &TrainRecord::start_station,
                                                 &TrainRecord::end_station, &TrainRecord::pass_arrival_time,
                                                 &TrainRecord::pass_departure_time};

bool is_html(const GumboNode& node, GumboTag tag)
{
    return node.type == GUMBO_NODE_ELEMENT && node.v.element.tag == tag &&
           node.v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

// A template's contents are not part of the page: the node type keeps them apart, and they are never visited.
const GumboVector* children_of(const GumboNode& node)
{
    switch (node.type) {
    case GUMBO_NODE_DOCUMENT:
        return &node.v.document.children;
    case GUMBO_NODE_ELEMENT:
        return &node.v.element.children;
    default:
        return nullptr;
    }
}

// Walks a subtree in document order without recursion (a page may nest tens of thousands deep), calling
// enter(node) on the way down and leave(node) on the way back up for elements.
template <typename Enter, typename Leave> void walk(const GumboNode& root, Enter&& enter, Leave&& leave)
{
    struct Open {
        const GumboNode* node;
        unsigned next_child;
    };
    std::vector<Open> open;
    if (!enter(root))
        return;
    open.push_back({&root, 0});
    while (!open.empty()) {
        Open& top = open.back();
        const GumboVector* children = children_of(*top.node);
        if (!children || top.next_child == children->length) {
            leave(*top.node);
            open.pop_back();
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(children->data[top.next_child++]);
        if (enter(*child))
            open.push_back({child, 0});
    }
}

const GumboNode* first_table(const GumboNode& document)
{
    const GumboNode* table = nullptr;
    walk(
        document,
        [&](const GumboNode& node) {
            if (!table && is_html(node, GUMBO_TAG_TABLE))
                table = &node;
            return !table && children_of(node) != nullptr;
        },
        [](const GumboNode&) {});
    return table;
}

// The text a node holds itself; comments hold none.
std::string_view own_text(const GumboNode& node)
{
    switch (node.type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE:
        return node.v.text.text;
    default:
        return {};
    }
}

// Reads the rows and their cells out of the first table. A cell's text is kept once, as a range of one buffer that
// holds the table's read text in document order: a nested cell's text is then shared by every enclosing cell
// instead of copied into each, and memory follows the page, not its nesting.
class TableReader {
public:
    explicit TableReader(const GumboNode& table)
    {
        walk(
            table, [this](const GumboNode& node) { return enter(node); },
            [this](const GumboNode& node) { leave(node); });
    }

    // restore: whether the page's kept characters were swapped for stand-ins before parsing.
    ParseResult records(std::string_view station_name, bool restore) const
    {
        if (const std::string problem = too_much_text(); !problem.empty())
            return failure(problem);
        ParseResult result;
        result.outcome = ParseOutcome::Parsed;
        result.records.reserve(rows_.empty() ? 0 : rows_.size() - 1);
        for (std::size_t i = 1; i < rows_.size(); ++i) {
            const Row& row = rows_[i];
            if (row.cells < kCellCount)
                return failure("row " + std::to_string(i) + " has fewer than eight cells");
            TrainRecord& record = result.records.emplace_back();
            for (std::size_t field = 0; field < row.text.size(); ++field) {
                const std::string_view text = text_of(row.text[field]);
                record.*kReadFields[field] =
                    restore ? trim_unicode_space(restore_kept_characters(text)) : trim_unicode_space(text);
            }
            record.train_type = std::string(class_train(record.start_station, record.end_station, station_name));
        }
        return result;
    }

private:
    struct Range {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    struct Row {
        int cells = 0;
        std::array<Range, std::size(kReadFields)> text;
    };
    // A read cell that is open: its text ends where the cell closes.
    struct OpenCell {
        const GumboNode* cell;
        std::size_t row;
        int field;
    };

    bool enter(const GumboNode& node)
    {
        if (is_html(node, GUMBO_TAG_TR)) {
            open_rows_.push_back(rows_.size());
            // The first row is the heading: its cells are never read, but rows nested in it count.
            if (!rows_.empty())
                filling_rows_.push_back(rows_.size());
            rows_.emplace_back();
        } else if (is_html(node, GUMBO_TAG_TD)) {
            enter_cell(node);
        } else if (!open_cells_.empty()) {
            text_.append(own_text(node));
        }
        return children_of(node) != nullptr;
    }

    // A cell belongs to every open row, nested tables included, that has fewer than eight cells so far. A row
    // leaves the list once full, so the work stays in proportion to the rows, however deep they nest.
    void enter_cell(const GumboNode& cell)
    {
        std::size_t kept = 0;
        for (const std::size_t row : filling_rows_) {
            const int field = field_of_cell(rows_[row].cells++);
            if (field >= 0) {
                rows_[row].text[field].begin = text_.size();
                open_cells_.push_back({&cell, row, field});
            }
            if (rows_[row].cells < kCellCount)
                filling_rows_[kept++] = row;
        }
        filling_rows_.resize(kept);
    }

    void leave(const GumboNode& node)
    {
        while (!open_cells_.empty() && open_cells_.back().cell == &node) {
            rows_[open_cells_.back().row].text[open_cells_.back().field].end = text_.size();
            open_cells_.pop_back();
        }
        if (!is_html(node, GUMBO_TAG_TR))
            return;
        // Rows opened after this one lie inside it and are closed already, so it can only be the last one filling.
        if (!filling_rows_.empty() && filling_rows_.back() == open_rows_.back())
            filling_rows_.pop_back();
        open_rows_.pop_back();
    }

    std::string_view text_of(Range range) const
    {
        return std::string_view(text_).substr(range.begin, range.end - range.begin);
    }

    std::string too_much_text() const
    {
        std::size_t total = 0;
        for (std::size_t i = 1; i < rows_.size(); ++i)
            for (const Range& range : rows_[i].text)
                total += range.end - range.begin;
        if (total <= 2 * text_.size() + kRepeatedTextAllowance)
            return {};
        return "nested cells repeat " + std::to_string(total) + " bytes of text";
    }

    std::vector<Row> rows_;                 // every tr of the table in document order, the heading row first
    std::vector<std::size_t> open_rows_;    // rows whose tr is open, outermost first
    std::vector<std::size_t> filling_rows_; // open data rows with fewer than eight cells, outermost first
    std::vector<OpenCell> open_cells_;      // read cells that are open, outermost first
    std::string text_;                      // the text of every read cell, once, in document order
};

// The code point encoded at the start of `text`, and its length in bytes; length 0 when the bytes there are not
// UTF-8.
std::pair<char32_t, std::size_t> code_point_at(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.empty())
        return {0, 0};
    const unsigned char lead = byte(0);
    std::size_t length = lead < 0x80             ? 1
                         : (lead & 0xE0) == 0xC0 ? 2
                         : (lead & 0xF0) == 0xE0 ? 3
                         : (lead & 0xF8) == 0xF0 ? 4
                                                 : 0;
    if (length == 0 || length > text.size())
        return {0, 0};
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {0, 0};
        value = (value << 6) | (byte(i) & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > kLastCodePoint || (value >= 0xD800 && value <= 0xDFFF))
        return {0, 0};
    return {value, length};
}

// Length in bytes of the white-space code point at `at`, decoded from at most `available` bytes; 0 when there is
// none (other character, or not valid UTF-8). A byte order mark counts: a browser shows nothing for it, and the
// workbook's reader drops it at the start of a cell.
std::size_t space_length_at(std::string_view text, std::size_t at, std::size_t available)
{
    const auto [value, length] = code_point_at(text.substr(at, std::min<std::size_t>(available, 4)));
    if (length == 0 || (value != kByteOrderMark && !QChar::isSpace(value)))
        return 0;
    return length;
}

bool is_continuation_byte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

std::string_view trim_unicode_space(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end) {
        const std::size_t length = space_length_at(text, begin, end - begin);
        if (length == 0)
            break;
        begin += length;
    }
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && is_continuation_byte(text[start]))
            --start;
        if (space_length_at(text, start, end - start) != end - start)
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string_view class_train(std::string_view start_station, std::string_view end_station,
                             std::string_view station_name)
{
    if (start_station == station_name)
        return kStartingTrain;
    if (end_station == station_name)
        return kEndingTrain;
    return kPassingTrain;
}

ParseResult parse_schedule_page(std::string_view html_utf8, std::string_view station_name)
{
    // The tree builder counts positions in 32 bits.
    if (html_utf8.size() > static_cast<std::size_t>(INT_MAX))
        return failure("page too large for the HTML parser");
    // The tree builder would read bad bytes as U+FFFD; the decoding before this should never leave any.
    if (!QByteArrayView(html_utf8.data(), static_cast<qsizetype>(html_utf8.size())).isValidUtf8())
        return failure("page is not valid UTF-8");

    const std::optional<std::string> shielded = shield_kept_characters(html_utf8);
    const PageTree tree = PageTree::build(shielded ? *shielded : html_utf8);
    if (!tree.document())
        return failure("parser gave up: " + tree.refusal());
    const GumboNode* table = first_table(*tree.document());
    if (!table)
        return {ParseOutcome::NoTable, {}, {}};
    return TableReader(*table).records(station_name, shielded.has_value());
}

} // namespace ostrel
