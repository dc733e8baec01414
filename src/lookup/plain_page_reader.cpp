// SPDX-License-Identifier: MIT
#include "lookup/plain_page_reader.h"

#include "lookup/kept_characters.h"
#include "lookup/table_text.h"
#include "lookup/utf8_append.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ostrel {

namespace {

// Past these the tree builder's own work grows faster than the page (scope checks walk the open elements, duplicate
// attributes are looked for pairwise), so its budget might refuse what this reader would take.
constexpr std::size_t kMaxDepth = 64;
constexpr int kMaxAttributes = 32;
// What the tree would take, over-estimated per node (gumbo takes some 190 bytes an element, 140 to 220 an
// attribute, 170 a text or comment, measured on pages of each alone); a page whose tree might come near the tree's
// memory budget is left to the tree builder, which decides.
constexpr std::size_t kElementCost = 256;
constexpr std::size_t kAttributeCost = 256;
constexpr std::size_t kTextCost = 192;
constexpr std::size_t kTreeEstimateLimit = std::size_t(120) << 20;

enum class Kind {
    Unknown,
    Root,       // html, head, body: never create a second element
    Void,       // no content, never open
    Hr,         // void, and closes a paragraph
    RawText,    // style, title: text up to the end tag
    Script,     // script data, with its escapes
    Block,      // special, closes a paragraph
    Paragraph,  // p
    ListItem,   // li
    Definition, // dd, dt
    Heading,    // h1 to h6
    Form,       // form
    Button,     // button
    Anchor,     // a
    Formatting, // b, i, font...: reopened by the tree builder when misnested
    Phrase,     // ordinary elements without special rules
    Table,
    Section, // tbody, thead, tfoot
    Row,
    Cell, // td, th
};

Kind kind_of(std::string_view name)
{
    // A timetable's tags are nearly all of these: spared the search.
    if (name == "td")
        return Kind::Cell;
    if (name == "a")
        return Kind::Anchor;
    if (name == "tr")
        return Kind::Row;
    struct Named {
        std::string_view name;
        Kind kind;
    };
    static constexpr Named kKinds[] = {
        {"a", Kind::Anchor},        {"abbr", Kind::Phrase},       {"address", Kind::Block},
        {"article", Kind::Block},   {"aside", Kind::Block},       {"b", Kind::Formatting},
        {"base", Kind::Void},       {"big", Kind::Formatting},    {"blockquote", Kind::Block},
        {"body", Kind::Root},       {"br", Kind::Void},           {"button", Kind::Button},
        {"center", Kind::Block},    {"cite", Kind::Phrase},       {"code", Kind::Formatting},
        {"dd", Kind::Definition},   {"del", Kind::Phrase},        {"div", Kind::Block},
        {"dl", Kind::Block},        {"dt", Kind::Definition},     {"em", Kind::Formatting},
        {"fieldset", Kind::Block},  {"figcaption", Kind::Block},  {"figure", Kind::Block},
        {"font", Kind::Formatting}, {"footer", Kind::Block},      {"form", Kind::Form},
        {"h1", Kind::Heading},      {"h2", Kind::Heading},        {"h3", Kind::Heading},
        {"h4", Kind::Heading},      {"h5", Kind::Heading},        {"h6", Kind::Heading},
        {"head", Kind::Root},       {"header", Kind::Block},      {"hr", Kind::Hr},
        {"html", Kind::Root},       {"i", Kind::Formatting},      {"img", Kind::Void},
        {"input", Kind::Void},      {"ins", Kind::Phrase},        {"kbd", Kind::Phrase},
        {"label", Kind::Phrase},    {"li", Kind::ListItem},       {"link", Kind::Void},
        {"main", Kind::Block},      {"mark", Kind::Phrase},       {"meta", Kind::Void},
        {"nav", Kind::Block},       {"ol", Kind::Block},          {"p", Kind::Paragraph},
        {"q", Kind::Phrase},        {"s", Kind::Formatting},      {"samp", Kind::Phrase},
        {"script", Kind::Script},   {"section", Kind::Block},     {"small", Kind::Formatting},
        {"span", Kind::Phrase},     {"strike", Kind::Formatting}, {"strong", Kind::Formatting},
        {"style", Kind::RawText},   {"sub", Kind::Phrase},        {"sup", Kind::Phrase},
        {"table", Kind::Table},     {"tbody", Kind::Section},     {"td", Kind::Cell},
        {"tfoot", Kind::Section},   {"th", Kind::Cell},           {"thead", Kind::Section},
        {"time", Kind::Phrase},     {"title", Kind::RawText},     {"tr", Kind::Row},
        {"tt", Kind::Formatting},   {"u", Kind::Formatting},      {"ul", Kind::Block},
        {"var", Kind::Phrase},      {"wbr", Kind::Void},
    };
    static_assert(std::is_sorted(std::begin(kKinds), std::end(kKinds),
                                 [](const Named& a, const Named& b) { return a.name < b.name; }));
    const auto* found = std::lower_bound(std::begin(kKinds), std::end(kKinds), name,
                                         [](const Named& entry, std::string_view key) { return entry.name < key; });
    return found != std::end(kKinds) && found->name == name ? found->kind : Kind::Unknown;
}

// The tree builder's special elements, as far as the kinds above tell them.
bool is_special(Kind kind)
{
    return kind != Kind::Anchor && kind != Kind::Formatting && kind != Kind::Phrase;
}

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool is_ascii_alpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_ascii_alnum(char c)
{
    return is_ascii_alpha(c) || (c >= '0' && c <= '9');
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool starts_with_lower(std::string_view text, std::size_t at, std::string_view lowered)
{
    if (text.size() - at < lowered.size())
        return false;
    for (std::size_t i = 0; i < lowered.size(); ++i) {
        if (lower(text[at + i]) != lowered[i])
            return false;
    }
    return true;
}

// Numeric references whose value the tree builder keeps as written; the others it replaces or warns about.
bool is_plain_reference(char32_t c)
{
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0xD800) || (c >= 0xE000 && c < 0xFDD0) ||
           (c >= 0xFDF0 && c < 0xFFFE);
}

struct Open {
    Kind kind;
    std::string name;
};

enum class Level { Outside, Table, Section, Row, Cell };

class PlainReader {
public:
    explicit PlainReader(std::string_view html) : html_(html) {}

    std::optional<ParseResult> read(std::string_view station_name)
    {
        while (at_ < html_.size()) {
            if (html_[at_] == '<' && starts_markup()) {
                if (!markup())
                    return std::nullopt;
            } else if (!text()) {
                return std::nullopt;
            }
        }
        if (level_ != Level::Outside || !within_tree_budget())
            return std::nullopt;
        if (tables_ == 0)
            return ParseResult{ParseOutcome::NoTable, {}, {}};
        return table_.records(station_name, false);
    }

private:
    bool starts_markup() const
    {
        if (at_ + 1 >= html_.size())
            return false;
        const char next = html_[at_ + 1];
        return is_ascii_alpha(next) || next == '/' || next == '!' || next == '?';
    }

    bool within_tree_budget() const
    {
        const std::size_t estimate =
            elements_ * kElementCost + attributes_ * kAttributeCost + texts_ * kTextCost + 2 * html_.size();
        return estimate <= kTreeEstimateLimit;
    }

    // Character data up to the next markup.
    bool text()
    {
        const std::size_t begin = at_;
        do {
            const void* found = std::memchr(html_.data() + at_ + 1, '<', html_.size() - at_ - 1);
            at_ = found ? static_cast<std::size_t>(static_cast<const char*>(found) - html_.data()) : html_.size();
        } while (at_ < html_.size() && !starts_markup());
        ++texts_;
        const std::string_view run = html_.substr(begin, at_ - begin);
        switch (level_) {
        case Level::Outside:
            return true;
        case Level::Cell:
            return cell_text(run);
        default:
            // Anything but white space directly in a table is moved out of it.
            return std::all_of(run.begin(), run.end(), is_space);
        }
    }

    // A read cell's text as the tree holds it: references decoded, line breaks normalized.
    bool cell_text(std::string_view run)
    {
        if (!recording_ || !table_.reading_cell())
            return true;
        decoded_.clear();
        for (std::size_t i = 0; i < run.size();) {
            const std::size_t plain = run.find_first_of("&\r", i);
            decoded_.append(run.substr(i, plain == std::string_view::npos ? run.size() - i : plain - i));
            if (plain == std::string_view::npos)
                break;
            i = plain;
            if (run[i] == '\r') {
                decoded_ += '\n';
                i += i + 1 < run.size() && run[i + 1] == '\n' ? 2 : 1;
            } else if (!reference(run, i)) {
                return false;
            }
        }
        table_.add_text(decoded_);
        return true;
    }

    // The reference at run[i] ('&'), decoded; false for one this reader does not know.
    bool reference(std::string_view run, std::size_t& i)
    {
        if (i + 1 >= run.size() || (!is_ascii_alnum(run[i + 1]) && run[i + 1] != '#')) {
            decoded_ += '&';
            ++i;
            return true;
        }
        // Looked for only as far as the longest reference known here: a bare ampersand costs no scan of the rest.
        const std::size_t end = run.substr(0, i + 11).find(';', i);
        if (end == std::string_view::npos)
            return false;
        const std::string_view name = run.substr(i + 1, end - i - 1);
        i = end + 1;
        static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
            {"amp", "&"}, {"gt", ">"}, {"lt", "<"}, {"nbsp", "\u00A0"}, {"quot", "\""}};
        for (const auto& [entity, value] : kNamed) {
            if (name == entity) {
                decoded_.append(value);
                return true;
            }
        }
        if (name.size() < 2 || name[0] != '#')
            return false;
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 6)
            return false;
        char32_t value = 0;
        for (const char digit : digits) {
            const int d = digit >= '0' && digit <= '9'                        ? digit - '0'
                          : hex && lower(digit) >= 'a' && lower(digit) <= 'f' ? lower(digit) - 'a' + 10
                                                                              : -1;
            if (d < 0)
                return false;
            value = value * (hex ? 16 : 10) + static_cast<char32_t>(d);
        }
        if (!is_plain_reference(value))
            return false;
        append_utf8(decoded_, value);
        return true;
    }

    bool markup()
    {
        const char next = html_[at_ + 1];
        if (next == '!')
            return comment_or_doctype();
        if (next == '?')
            return false;
        if (next == '/') {
            if (at_ + 2 >= html_.size() || !is_ascii_alpha(html_[at_ + 2]))
                return false;
            at_ += 2;
            return tag() && end_tag();
        }
        ++at_;
        return tag() && start_tag();
    }

    // Only comments without "--" inside and the doctype: the others have endings the tree builder's versions read
    // differently.
    bool comment_or_doctype()
    {
        if (html_.compare(at_, 4, "<!--") == 0) {
            const std::size_t content = at_ + 4;
            if (content >= html_.size() || html_[content] == '>' || html_[content] == '-')
                return false;
            const std::size_t dashes = html_.find("--", content);
            if (dashes == std::string_view::npos || dashes + 2 >= html_.size() || html_[dashes + 2] != '>')
                return false;
            at_ = dashes + 3;
            ++texts_;
            return true;
        }
        if (!starts_with_lower(html_, at_, "<!doctype"))
            return false;
        const std::size_t end = html_.find('>', at_);
        if (end == std::string_view::npos)
            return false;
        at_ = end + 1;
        return true;
    }

    // The tag at at_ (its name's first character) up to its '>', its name lowered into name_.
    bool tag()
    {
        const std::size_t begin = at_;
        while (at_ < html_.size() && !is_space(html_[at_]) && html_[at_] != '/' && html_[at_] != '>')
            ++at_;
        name_.assign(html_.substr(begin, at_ - begin));
        std::transform(name_.begin(), name_.end(), name_.begin(), lower);
        return attributes();
    }

    // The attributes as the tokenizer's states step through them; only where the tag ends matters.
    bool attributes()
    {
        enum class State { BeforeName, Name, AfterName, BeforeValue, Unquoted, AfterQuoted, SelfClosing };
        State state = State::BeforeName;
        int count = 0;
        while (at_ < html_.size()) {
            const char c = html_[at_];
            switch (state) {
            case State::BeforeName:
                if (is_space(c)) {
                    ++at_;
                } else if (c == '/' || c == '>') {
                    state = State::AfterName;
                } else {
                    ++count;
                    at_ += c == '=' ? 1 : 0;
                    state = State::Name;
                }
                break;
            case State::Name:
                if (is_space(c) || c == '/' || c == '>') {
                    state = State::AfterName;
                } else {
                    ++at_;
                    state = c == '=' ? State::BeforeValue : State::Name;
                }
                break;
            case State::AfterName:
                if (c == '>') {
                    ++at_;
                    attributes_ += count;
                    return count <= kMaxAttributes;
                }
                if (is_space(c)) {
                    ++at_;
                } else if (c == '/' || c == '=') {
                    ++at_;
                    state = c == '/' ? State::SelfClosing : State::BeforeValue;
                } else {
                    ++count;
                    state = State::Name;
                }
                break;
            case State::BeforeValue:
                if (is_space(c)) {
                    ++at_;
                } else if (c == '"' || c == '\'') {
                    const std::size_t end = html_.find(c, at_ + 1);
                    if (end == std::string_view::npos)
                        return false;
                    at_ = end + 1;
                    state = State::AfterQuoted;
                } else if (c == '>') {
                    state = State::AfterName;
                } else {
                    state = State::Unquoted;
                }
                break;
            case State::Unquoted:
                if (c == '>') {
                    state = State::AfterName;
                } else {
                    ++at_;
                    state = is_space(c) ? State::BeforeName : State::Unquoted;
                }
                break;
            case State::AfterQuoted:
            case State::SelfClosing:
                if (c == '>') {
                    state = State::AfterName;
                } else if (is_space(c) || (c == '/' && state == State::AfterQuoted)) {
                    ++at_;
                    state = c == '/' ? State::SelfClosing : State::BeforeName;
                } else {
                    state = State::BeforeName;
                }
                break;
            }
        }
        return false;
    }

    bool depth_allows_one_more() const { return outer_.size() + inner_.size() + 4 < kMaxDepth; }

    bool any_open(const std::vector<Open>& stack, Kind kind) const
    {
        return std::any_of(stack.begin(), stack.end(), [kind](const Open& open) { return open.kind == kind; });
    }

    // A list item or definition closes an open one of its kind unless a special element other than address, div
    // or p lies between: declined where it would.
    bool closes_earlier_item(Kind kind) const
    {
        for (auto open = outer_.rbegin(); open != outer_.rend(); ++open) {
            if (open->kind == kind)
                return true;
            if (is_special(open->kind) && open->name != "address" && open->name != "div" && open->name != "p")
                return false;
        }
        return false;
    }

    bool start_tag()
    {
        ++elements_;
        const Kind kind = kind_of(name_);
        if (level_ != Level::Outside)
            return start_in_table(kind);
        switch (kind) {
        case Kind::Root:
        case Kind::Void:
            return true;
        case Kind::RawText:
        case Kind::Script:
            return raw_text(kind);
        case Kind::Hr:
        case Kind::Block:
        case Kind::Paragraph:
        case Kind::Heading:
        case Kind::Form:
            if (any_open(outer_, Kind::Paragraph) || (kind == Kind::Form && any_open(outer_, Kind::Form)) ||
                (kind == Kind::Heading && !outer_.empty() && outer_.back().kind == Kind::Heading))
                return false;
            return kind == Kind::Hr || push(outer_, kind);
        case Kind::ListItem:
        case Kind::Definition:
            return !any_open(outer_, Kind::Paragraph) && !closes_earlier_item(kind) && push(outer_, kind);
        case Kind::Anchor:
        case Kind::Button:
            return !any_open(outer_, kind) && push(outer_, kind);
        case Kind::Formatting:
        case Kind::Phrase:
            return push(outer_, kind);
        case Kind::Table:
            // Without quirks the table closes an open paragraph; with them it nests inside: either way declined.
            if (any_open(outer_, Kind::Paragraph) || !depth_allows_one_more())
                return false;
            recording_ = ++tables_ == 1;
            level_ = Level::Table;
            return true;
        default:
            return false;
        }
    }

    bool push(std::vector<Open>& stack, Kind kind)
    {
        if (!depth_allows_one_more())
            return false;
        stack.push_back({kind, name_});
        return true;
    }

    // The text of a style, title or script element, up to its end tag; a script that opens a comment-like escape
    // is declined.
    bool raw_text(Kind kind)
    {
        const std::string name = name_;
        for (std::size_t from = at_;;) {
            const std::size_t end = html_.find("</", from);
            if (end == std::string_view::npos)
                return false;
            const std::size_t after = end + 2 + name.size();
            if (starts_with_lower(html_, end + 2, name) && after < html_.size() &&
                (is_space(html_[after]) || html_[after] == '/' || html_[after] == '>')) {
                if (kind == Kind::Script && html_.substr(at_, end - at_).find("<!--") != std::string_view::npos)
                    return false;
                ++texts_;
                at_ = end + 2;
                return tag();
            }
            from = end + 2;
        }
    }

    bool end_tag()
    {
        if (level_ != Level::Outside)
            return end_in_table();
        // Ending html, head or body closes nothing that is open: what follows goes into the body all the same.
        if (kind_of(name_) == Kind::Root)
            return true;
        if (outer_.empty() || outer_.back().name != name_)
            return false;
        outer_.pop_back();
        return true;
    }

    bool start_in_table(Kind kind)
    {
        // A table tag in a cell closes it only when nothing is open inside: otherwise it is declined.
        const bool structural = kind == Kind::Section || kind == Kind::Row || kind == Kind::Cell;
        if (structural && !inner_.empty())
            return false;
        switch (kind) {
        case Kind::Section:
            close_to(Level::Table);
            section_ = name_;
            level_ = Level::Section;
            return true;
        case Kind::Row:
            close_to(Level::Section);
            open_row();
            return true;
        case Kind::Cell:
            close_to(Level::Row);
            open_row();
            open_cell();
            return true;
        default:
            return level_ == Level::Cell && start_in_cell(kind);
        }
    }

    bool start_in_cell(Kind kind)
    {
        switch (kind) {
        case Kind::Void:
            return name_ == "br" || name_ == "img" || name_ == "wbr";
        case Kind::Block:
        case Kind::Paragraph:
            return !any_open(inner_, Kind::Paragraph) && push(inner_, kind);
        case Kind::Anchor:
            return !any_open(inner_, Kind::Anchor) && push(inner_, kind);
        case Kind::Formatting:
        case Kind::Phrase:
            return push(inner_, kind);
        default:
            return false;
        }
    }

    bool end_in_table()
    {
        if (!inner_.empty()) {
            if (inner_.back().name != name_)
                return false;
            inner_.pop_back();
            return true;
        }
        switch (kind_of(name_)) {
        case Kind::Table:
            close_to(Level::Outside);
            return true;
        case Kind::Section:
            if (level_ == Level::Table || name_ != section_)
                return false;
            close_to(Level::Table);
            return true;
        case Kind::Row:
            if (level_ < Level::Row)
                return false;
            close_to(Level::Section);
            return true;
        case Kind::Cell:
            if (level_ != Level::Cell || name_ != cell_)
                return false;
            close_to(Level::Row);
            return true;
        default:
            return false;
        }
    }

    // Closes the open cell, row and section above `level`, as their end tags or the tags that imply them would.
    void close_to(Level level)
    {
        if (level_ == Level::Cell && level < Level::Cell) {
            if (recording_ && cell_ == "td")
                table_.close_element(cell_id_);
            level_ = Level::Row;
        }
        if (level_ == Level::Row && level < Level::Row) {
            if (recording_)
                table_.close_row();
            level_ = Level::Section;
        }
        if (level_ == Level::Section && level < Level::Section)
            level_ = Level::Table;
        if (level < Level::Table)
            level_ = Level::Outside;
    }

    // A row in an open section, opening the body section a row needs when none is.
    void open_row()
    {
        if (level_ == Level::Table) {
            section_ = "tbody";
            level_ = Level::Section;
        }
        if (level_ != Level::Section)
            return;
        if (recording_)
            table_.open_row();
        level_ = Level::Row;
    }

    void open_cell()
    {
        cell_ = name_;
        cell_id_ = ++cells_;
        if (recording_ && cell_ == "td")
            table_.open_cell(cell_id_);
        level_ = Level::Cell;
    }

    std::string_view html_;
    std::size_t at_ = 0;
    std::string name_;        // the last tag's name, lowered
    std::vector<Open> outer_; // open elements around the tables, html and body left out
    std::vector<Open> inner_; // open elements inside the cell
    Level level_ = Level::Outside;
    std::string section_;
    std::string cell_;
    std::uintptr_t cell_id_ = 0;
    std::uintptr_t cells_ = 0;
    int tables_ = 0;
    bool recording_ = false; // inside the first table
    TableText table_;
    std::string decoded_;
    std::size_t elements_ = 0;
    std::size_t attributes_ = 0;
    std::size_t texts_ = 0;
};

} // namespace

std::optional<ParseResult> read_plain_page(std::string_view html_utf8, std::string_view station_name)
{
    // The tree builder drops NUL and replaces kept characters; the tree's reading handles both.
    if (std::memchr(html_utf8.data(), '\0', html_utf8.size()) || holds_kept_characters(html_utf8))
        return std::nullopt;
    return PlainReader(html_utf8).read(station_name);
}

} // namespace ostrel
