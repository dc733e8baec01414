// SPDX-License-Identifier: MIT
#include "lookup/schedule_parser.h"

#include "lookup/kept_characters.h"
#include "lookup/page_tree.h"
#include "lookup/plain_page_reader.h"
#include "lookup/table_text.h"

#include <QByteArrayView>
#include <QChar>
#include <gumbo.h>

#include <array>
#include <climits>
#include <cstring>

namespace ostrel {

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kByteOrderMark = 0xFEFF;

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

// Feeds the first table's rows, cells and text to `table` in document order.
void read_table(const GumboNode& table_node, TableText& table)
{
    walk(
        table_node,
        [&table](const GumboNode& node) {
            if (is_html(node, GUMBO_TAG_TR))
                table.open_row();
            else if (is_html(node, GUMBO_TAG_TD))
                table.open_cell(reinterpret_cast<std::uintptr_t>(&node));
            else
                table.add_text(own_text(node));
            return children_of(node) != nullptr;
        },
        [&table](const GumboNode& node) {
            table.close_element(reinterpret_cast<std::uintptr_t>(&node));
            if (is_html(node, GUMBO_TAG_TR))
                table.close_row();
        });
}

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

namespace {

// Refuses what no parse may take: a page longer than the tree builder counts, or bytes that are not UTF-8 (the tree
// builder would read them as U+FFFD; the decoding before this should never leave any).
std::optional<ParseResult> refusal(std::string_view html_utf8)
{
    if (html_utf8.size() > static_cast<std::size_t>(INT_MAX))
        return failed_parse("page too large for the HTML parser");
    if (!QByteArrayView(html_utf8.data(), static_cast<qsizetype>(html_utf8.size())).isValidUtf8())
        return failed_parse("page is not valid UTF-8");
    return std::nullopt;
}

} // namespace

ParseResult parse_schedule_page(std::string_view html_utf8, std::string_view station_name)
{
    if (auto refused = refusal(html_utf8))
        return *refused;
    // Most pages nest plainly; their tokens give the same records as the tree, without building it.
    if (auto plain = read_plain_page(html_utf8, station_name))
        return *std::move(plain);
    return parse_schedule_tree(html_utf8, station_name);
}

ParseResult parse_schedule_tree(std::string_view html_utf8, std::string_view station_name)
{
    if (auto refused = refusal(html_utf8))
        return *refused;
    const std::optional<std::string> shielded = shield_kept_characters(html_utf8);
    const PageTree tree = PageTree::build(shielded ? *shielded : html_utf8);
    if (!tree.document())
        return failed_parse("parser gave up: " + tree.refusal());
    const GumboNode* table_node = first_table(*tree.document());
    if (!table_node)
        return {ParseOutcome::NoTable, {}, {}};
    TableText table;
    read_table(*table_node, table);
    return table.records(station_name, shielded.has_value());
}

} // namespace ostrel
