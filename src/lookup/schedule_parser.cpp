// SPDX-License-Identifier: MIT
#include "lookup/schedule_parser.h"

#include <QByteArrayView>
#include <QChar>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlstring.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace ostrel {

namespace {

struct ParserContextDeleter {
    void operator()(htmlParserCtxtPtr context) const { htmlFreeParserCtxt(context); }
};
using ParserContextPtr = std::unique_ptr<htmlParserCtxt, ParserContextDeleter>;

constexpr int kCellCount = 8;
constexpr char32_t kLastCodePoint = 0x10FFFF;

ParseResult failure(std::string reason)
{
    ParseResult result;
    result.outcome = ParseOutcome::Failed;
    result.error = std::move(reason);
    return result;
}

// The field that cell `slot` of a row fills, or nullptr for a cell that is not read.
std::string TrainRecord::*field_of_cell(int slot)
{
    switch (slot) {
    case 0:
        return &TrainRecord::train_no;
    case 2:
        return &TrainRecord::start_station;
    case 5:
        return &TrainRecord::pass_arrival_time;
    case 6:
        return &TrainRecord::pass_departure_time;
    case 7:
        return &TrainRecord::end_station;
    default:
        return nullptr;
    }
}

// The element name the tree would hold: libxml2's tree builder cuts a prefix such as "x:" off the tag name (as
// xmlSplitQName does), so <x:td> is a td there.
std::string_view local_name(const xmlChar* tag)
{
    const std::string_view name(reinterpret_cast<const char*>(tag));
    const std::size_t colon = name.find(':');
    if (colon == 0 || colon == std::string_view::npos || colon + 1 == name.size())
        return name;
    return name.substr(colon + 1);
}

// Reads the first table from libxml2's parse events instead of from a tree: the tree of a large page takes many
// times the page's size in memory and most of the parse time. The events nest exactly as the tree's elements,
// repairs included. The tree builder also enforces two of libxml2's limits that plain events do not, the nesting
// depth and the length of one text node; the reader enforces them the same way, so a page it accepts is a page the
// tree would have held whole.
class TableReader {
public:
    explicit TableReader(htmlParserCtxt& context) : context_(context)
    {
        // _private is the application's own field; the events carry the context itself as their user data.
        context._private = this;
        xmlSAXHandler& sax = *context.sax;
        sax.startDocument = nullptr;
        sax.endDocument = nullptr;
        sax.internalSubset = nullptr;
        sax.externalSubset = nullptr;
        sax.reference = nullptr;
        sax.ignorableWhitespace = nullptr;
        sax.startElement = &TableReader::on_start;
        sax.endElement = &TableReader::on_end;
        sax.characters = &TableReader::on_text;
        sax.cdataBlock = &TableReader::on_cdata;
        sax.comment = &TableReader::on_comment;
        sax.processingInstruction = &TableReader::on_instruction;
    }

    bool found_table() const { return table_ != Table::Before; }
    const std::string& limit_reached() const { return limit_reached_; }

    // The data rows, cells trimmed and trains classed, or the failure.
    ParseResult records(std::string_view station_name)
    {
        ParseResult result;
        result.outcome = ParseOutcome::Parsed;
        result.records.reserve(rows_.empty() ? 0 : rows_.size() - 1);
        for (std::size_t i = 1; i < rows_.size(); ++i) {
            Row& row = rows_[i];
            if (row.cells < kCellCount)
                return failure("row " + std::to_string(i) + " has fewer than eight cells");
            for (std::string* text : {&row.record.train_no, &row.record.start_station, &row.record.end_station,
                                      &row.record.pass_arrival_time, &row.record.pass_departure_time})
                trim(*text);
            row.record.train_type =
                std::string(class_train(row.record.start_station, row.record.end_station, station_name));
            result.records.push_back(std::move(row.record));
        }
        return result;
    }

private:
    enum class Table { Before, Inside, After };
    enum class TextKind { None, Text, CData };

    struct Row {
        TrainRecord record;
        int depth = 0;
        int cells = 0;
    };
    // Text inside the open cell at `depth` goes to this field of rows_[row].
    struct Target {
        int depth;
        std::size_t row;
        std::string TrainRecord::*field;
    };

    static TableReader& of(void* user_data)
    {
        return *static_cast<TableReader*>(static_cast<htmlParserCtxt*>(user_data)->_private);
    }
    static void on_start(void* user_data, const xmlChar* name, const xmlChar**) { of(user_data).start(name); }
    static void on_end(void* user_data, const xmlChar*) { of(user_data).end(); }
    static void on_text(void* user_data, const xmlChar* text, int length)
    {
        of(user_data).text(TextKind::Text, text, length);
    }
    static void on_cdata(void* user_data, const xmlChar* text, int length)
    {
        of(user_data).text(TextKind::CData, text, length);
    }
    static void on_comment(void* user_data, const xmlChar*) { of(user_data).text_kind_ = TextKind::None; }
    static void on_instruction(void* user_data, const xmlChar*, const xmlChar*)
    {
        of(user_data).text_kind_ = TextKind::None;
    }

    static void trim(std::string& text)
    {
        const std::string_view kept = trim_unicode_space(text);
        const auto begin = static_cast<std::size_t>(kept.data() - text.data());
        text.erase(begin + kept.size());
        text.erase(0, begin);
    }

    void stop(std::string reason)
    {
        limit_reached_ = std::move(reason);
        xmlStopParser(&context_);
    }

    void start(const xmlChar* name)
    {
        if (!limit_reached_.empty())
            return;
        // The tree builder refuses an element once more than xmlParserMaxDepth are open.
        if (static_cast<unsigned>(depth_) > xmlParserMaxDepth) {
            stop("nesting deeper than " + std::to_string(xmlParserMaxDepth) + " elements");
            return;
        }
        ++depth_;
        text_kind_ = TextKind::None;
        const std::string_view element = local_name(name);
        if (table_ == Table::Before && element == "table") {
            table_ = Table::Inside;
            table_depth_ = depth_;
        } else if (table_ == Table::Inside && element == "tr") {
            // The first row is the heading: its cells are never read, but rows nested in it count.
            if (!rows_.empty())
                open_rows_.push_back(rows_.size());
            rows_.push_back({{}, depth_, 0});
        } else if (table_ == Table::Inside && element == "td") {
            // A cell belongs to every row it lies in, nested tables included.
            for (const std::size_t row : open_rows_) {
                if (rows_[row].cells == kCellCount)
                    continue;
                if (auto field = field_of_cell(rows_[row].cells++))
                    targets_.push_back({depth_, row, field});
            }
        }
    }

    void end()
    {
        if (!limit_reached_.empty())
            return;
        text_kind_ = TextKind::None;
        while (!targets_.empty() && targets_.back().depth == depth_)
            targets_.pop_back();
        if (!open_rows_.empty() && rows_[open_rows_.back()].depth == depth_)
            open_rows_.pop_back();
        if (table_ == Table::Inside && depth_ == table_depth_)
            table_ = Table::After;
        --depth_;
    }

    void text(TextKind kind, const xmlChar* text, int length)
    {
        if (!limit_reached_.empty())
            return;
        // The tree builder joins adjacent text of one kind into one node, and stops past XML_MAX_TEXT_LENGTH.
        if (kind == text_kind_) {
            if (text_length_ + static_cast<std::size_t>(length) > XML_MAX_TEXT_LENGTH) {
                stop("text node longer than " + std::to_string(XML_MAX_TEXT_LENGTH) + " bytes");
                return;
            }
            text_length_ += static_cast<std::size_t>(length);
        } else {
            text_kind_ = kind;
            text_length_ = static_cast<std::size_t>(length);
        }
        for (const Target& target : targets_)
            (rows_[target.row].record.*target.field)
                .append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
    }

    htmlParserCtxt& context_;
    int depth_ = 0;
    Table table_ = Table::Before;
    int table_depth_ = 0;
    std::vector<Row> rows_;              // every tr of the table in document order, the heading row first
    std::vector<std::size_t> open_rows_; // data rows whose tr is open, outermost first
    std::vector<Target> targets_;        // read cells that are open, outermost first
    TextKind text_kind_ = TextKind::None;
    std::size_t text_length_ = 0;
    std::string limit_reached_;
};

// libxml2 gives up quietly at its limits and when memory runs out, and stops at a NUL byte where markup should
// begin; each time the page so far would pass for the whole page. Any of these would turn into a shorter
// timetable, so each counts as a failure.
std::string early_stop(const htmlParserCtxt& context, const TableReader& reader)
{
    if (!reader.limit_reached().empty())
        return "parser gave up: " + reader.limit_reached();
    if (context.disableSAX != 0 || context.instate == XML_PARSER_EOF) {
        std::string reason = "parser gave up";
        if (context.lastError.message) {
            reason += ": ";
            reason += context.lastError.message;
            while (!reason.empty() && reason.back() == '\n')
                reason.pop_back();
        }
        return reason;
    }
    const xmlParserInput* input = context.input;
    const bool unread =
        !input || input->cur < input->end || (input->buf && input->buf->raw && xmlBufUse(input->buf->raw) > 0);
    return unread ? "parser stopped before the end of the page" : std::string();
}

// Length in bytes of the white-space code point at `at`, decoded from at most `available` bytes; 0 when
// there is none (other character, or not valid UTF-8).
std::size_t space_length_at(std::string_view text, std::size_t at, std::size_t available)
{
    int used = static_cast<int>(std::min<std::size_t>(available, 4));
    const int value = xmlGetUTF8Char(reinterpret_cast<const unsigned char*>(text.data() + at), &used);
    if (value < 0 || static_cast<char32_t>(value) > kLastCodePoint || !QChar::isSpace(static_cast<char32_t>(value)))
        return 0;
    return static_cast<std::size_t>(used);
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
    if (html_utf8.size() > static_cast<std::size_t>(INT_MAX))
        return failure("page too large for the HTML parser");
    // Left to itself the parser would read bad bytes as Latin-1 and put invalid UTF-8 into the records.
    if (!QByteArrayView(html_utf8.data(), static_cast<qsizetype>(html_utf8.size())).isValidUtf8())
        return failure("page is not valid UTF-8");

    xmlInitParser();
    const ParserContextPtr context(htmlNewParserCtxt());
    if (!context)
        return failure("cannot create the HTML parser");
    TableReader reader(*context);
    // The text is UTF-8 already, whatever the page's own meta tag claims. No HTML_PARSE_HUGE: the parser's limits
    // stay on, and hitting one is caught below.
    const int options =
        HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC;
    // No tree is built, so no document comes back.
    xmlFreeDoc(htmlCtxtReadMemory(context.get(), html_utf8.empty() ? "" : html_utf8.data(),
                                  static_cast<int>(html_utf8.size()), nullptr, "UTF-8", options));
    if (std::string error = early_stop(*context, reader); !error.empty())
        return failure(std::move(error));
    if (!reader.found_table())
        return {ParseOutcome::NoTable, {}, {}};
    return reader.records(station_name);
}

} // namespace ostrel
