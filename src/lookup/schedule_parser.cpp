#include "lookup/schedule_parser.h"

#include <QByteArrayView>
#include <QChar>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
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
struct DocumentDeleter {
    void operator()(xmlDocPtr document) const { xmlFreeDoc(document); }
};
using ParserContextPtr = std::unique_ptr<htmlParserCtxt, ParserContextDeleter>;
using DocumentPtr = std::unique_ptr<xmlDoc, DocumentDeleter>;

constexpr std::size_t kCellCount = 8;
constexpr char32_t kLastCodePoint = 0x10FFFF;

ParseResult failure(std::string reason)
{
    ParseResult result;
    result.outcome = ParseOutcome::Failed;
    result.error = std::move(reason);
    return result;
}

// The node after `node` in document order that still lies inside `root`, or nullptr. Iterative, so a
// deep tree cannot overflow the stack.
const xmlNode* next_inside(const xmlNode* node, const xmlNode* root)
{
    if ((node == root || node->type == XML_ELEMENT_NODE) && node->children)
        return node->children;
    for (; node != root; node = node->parent) {
        if (node->next)
            return node->next;
    }
    return nullptr;
}

bool is_element(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name);
}

// Elements named `name` inside `root` in document order, at most `limit` of them.
std::vector<const xmlNode*> descendants_named(const xmlNode* root, const char* name,
                                              std::size_t limit = static_cast<std::size_t>(-1))
{
    std::vector<const xmlNode*> found;
    for (const xmlNode* node = next_inside(root, root); node && found.size() < limit; node = next_inside(node, root)) {
        if (is_element(node, name))
            found.push_back(node);
    }
    return found;
}

std::string cell_text(const xmlNode* cell)
{
    std::string text;
    for (const xmlNode* node = next_inside(cell, cell); node; node = next_inside(node, cell)) {
        if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && node->content)
            text += reinterpret_cast<const char*>(node->content);
    }
    return std::string(trim_unicode_space(text));
}

// libxml2 gives up quietly at its nesting limit, on a text node past its size limit and when memory runs
// out, and stops at a NUL byte where markup should begin; each time it hands back the tree built so far.
// Any of these would turn into a shorter timetable, so each counts as a failure.
std::string early_stop(const htmlParserCtxt& context)
{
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

DocumentPtr read_document(std::string_view html, std::string& error)
{
    xmlInitParser();
    const ParserContextPtr context(htmlNewParserCtxt());
    if (!context) {
        error = "cannot create the HTML parser";
        return nullptr;
    }
    // The text is UTF-8 already, whatever the page's own meta tag claims. No HTML_PARSE_HUGE: the parser's
    // limits stay on, and hitting one is caught below.
    const int options =
        HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC;
    DocumentPtr document(htmlCtxtReadMemory(context.get(), html.empty() ? "" : html.data(),
                                            static_cast<int>(html.size()), nullptr, "UTF-8", options));
    if (!document) {
        error = "parser gave no document";
        return nullptr;
    }
    error = early_stop(*context);
    if (!error.empty())
        return nullptr;
    return document;
}

TrainRecord make_record(const std::vector<const xmlNode*>& cells, std::string_view station_name)
{
    TrainRecord record;
    record.train_no = cell_text(cells[0]);
    record.start_station = cell_text(cells[2]);
    record.end_station = cell_text(cells[7]);
    record.pass_arrival_time = cell_text(cells[5]);
    record.pass_departure_time = cell_text(cells[6]);
    record.train_type = std::string(class_train(record.start_station, record.end_station, station_name));
    return record;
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

    std::string error;
    const DocumentPtr document = read_document(html_utf8, error);
    if (!document)
        return failure(error);

    const auto tables = descendants_named(reinterpret_cast<const xmlNode*>(document.get()), "table", 1);
    if (tables.empty())
        return {ParseOutcome::NoTable, {}, {}};

    const auto rows = descendants_named(tables.front(), "tr");
    ParseResult result;
    result.outcome = ParseOutcome::Parsed;
    result.records.reserve(rows.empty() ? 0 : rows.size() - 1);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto cells = descendants_named(rows[i], "td", kCellCount);
        if (cells.size() < kCellCount)
            return failure("row " + std::to_string(i) + " has fewer than eight cells");
        result.records.push_back(make_record(cells, station_name));
    }
    return result;
}

} // namespace ostrel
