// SPDX-License-Identifier: MIT
#include "lookup/declared_charset.h"

#include "lookup/charset_decoder.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

namespace {

// Pages declare their character set in the head; 4 KiB leaves room for a long head of scripts and styles.
constexpr std::size_t kDeclarationWindow = 4096;

// The prescan's white space: ASCII's, but for the vertical tab.
bool is_space(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text` has the lower-case ASCII `word` at `at`, letters in any case.
bool has_word_at(std::string_view text, std::size_t at, std::string_view word)
{
    if (at > text.size() || text.size() - at < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(text[at + i]) != word[i])
            return false;
    return true;
}

std::size_t skip_spaces(std::string_view text, std::size_t at)
{
    while (at < text.size() && is_space(text[at]))
        ++at;
    return at;
}

std::string trimmed(std::string_view text)
{
    const std::size_t begin = skip_spaces(text, 0);
    std::size_t end = text.size();
    while (end > begin && is_space(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

struct Attribute {
    std::string name;  // in lower case
    std::string value; // ASCII letters in lower case
};

// The standard's "get an attribute" from `at`. Nothing at the tag's '>', where `at` is left, and nothing when the
// window ends first, `at` then at its end: a cut-off attribute says nothing. Like html5lib, a quoted value counts
// only once a byte follows its closing quote.
std::optional<Attribute> next_attribute(std::string_view text, std::size_t& at)
{
    while (at < text.size() && (is_space(text[at]) || text[at] == '/'))
        ++at;
    if (at == text.size() || text[at] == '>')
        return std::nullopt;
    Attribute attribute;
    for (;; ++at) {
        if (at == text.size())
            return std::nullopt;
        const char c = text[at];
        if (c == '=' && !attribute.name.empty())
            break;
        if (is_space(c)) {
            at = skip_spaces(text, at);
            if (at == text.size())
                return std::nullopt;
            if (text[at] != '=')
                return attribute;
            break;
        }
        if (c == '/' || c == '>')
            return attribute;
        attribute.name += lower(c);
    }
    at = skip_spaces(text, at + 1);
    if (at == text.size())
        return std::nullopt;
    if (const char quote = text[at]; quote == '"' || quote == '\'') {
        const std::size_t closing = text.find(quote, at + 1);
        if (closing == std::string_view::npos || closing + 1 == text.size()) {
            at = text.size();
            return std::nullopt;
        }
        for (std::size_t i = at + 1; i < closing; ++i)
            attribute.value += lower(text[i]);
        at = closing + 1;
        return attribute;
    }
    for (; at < text.size(); ++at) {
        if (is_space(text[at]) || text[at] == '>')
            return attribute;
        attribute.value += lower(text[at]);
    }
    return std::nullopt;
}

// The standard's "extracting a character encoding from a meta element": the label after the first "charset" that
// an '=' follows, in quotes or up to white space or ';'.
std::optional<std::string> content_label(std::string_view content)
{
    for (std::size_t at = 0; (at = content.find("charset", at)) != std::string_view::npos;) {
        at = skip_spaces(content, at + std::string_view("charset").size());
        if (at == content.size() || content[at] != '=')
            continue;
        at = skip_spaces(content, at + 1);
        if (at == content.size())
            return std::nullopt;
        if (const char quote = content[at]; quote == '"' || quote == '\'') {
            const std::size_t closing = content.find(quote, at + 1);
            if (closing == std::string_view::npos)
                return std::nullopt;
            return std::string(content.substr(at + 1, closing - at - 1));
        }
        std::size_t end = at;
        while (end < content.size() && !is_space(content[end]) && content[end] != ';')
            ++end;
        return std::string(content.substr(at, end - at));
    }
    return std::nullopt;
}

bool is_usable(const std::string& label)
{
    return !label.empty() && !charset_standard_name(QByteArray::fromStdString(label)).isEmpty();
}

// A <meta>'s attributes from `at`, read to the tag's end: its declaration, if it makes one. A charset attribute
// decides at once; a content attribute's label waits for http-equiv="content-type". An attribute named twice counts
// the first time only.
std::optional<std::string> meta_declaration(std::string_view text, std::size_t& at)
{
    std::vector<std::string> seen;
    bool pragma = false;
    bool decided = false; // a charset attribute named no set: this tag declares nothing, whatever follows
    std::optional<std::string> pending;
    while (const std::optional<Attribute> attribute = next_attribute(text, at)) {
        if (std::find(seen.begin(), seen.end(), attribute->name) != seen.end())
            continue;
        seen.push_back(attribute->name);
        if (decided)
            continue;
        if (attribute->name == "charset") {
            std::string label = trimmed(attribute->value);
            if (is_usable(label))
                return label;
            decided = true;
            pending.reset();
        } else if (attribute->name == "content" && !pending) {
            if (std::optional<std::string> label = content_label(attribute->value))
                if (std::string name = trimmed(*label); is_usable(name))
                    pending = std::move(name);
        } else if (attribute->name == "http-equiv") {
            pragma = attribute->value == "content-type";
        }
        if (pragma && pending)
            return pending;
    }
    return std::nullopt;
}

bool is_meta_at(std::string_view text, std::size_t at)
{
    return has_word_at(text, at + 1, "meta") && at + 5 < text.size() && (is_space(text[at + 5]) || text[at + 5] == '/');
}

// Where the scan goes on after the markup that starts with the '<' at `at`, none of which declares anything; npos
// when the window ends inside it. "<!-->" and "<!--->" are whole comments, as the tokenizer reads them.
std::size_t past_markup(std::string_view text, std::size_t at)
{
    if (text.substr(at, 4) == "<!--") {
        const std::size_t end = text.find("-->", at + 2);
        return end == std::string_view::npos ? end : end + 3;
    }
    const std::size_t name = at + (at + 1 < text.size() && text[at + 1] == '/' ? 2 : 1);
    if (name < text.size() && is_letter(text[name])) {
        at = name;
        while (at < text.size() && !is_space(text[at]) && text[at] != '>')
            ++at;
        while (next_attribute(text, at)) {
        }
        return at + 1;
    }
    if (at + 1 < text.size() && (text[at + 1] == '!' || text[at + 1] == '/' || text[at + 1] == '?')) {
        const std::size_t end = text.find('>', at + 1);
        return end == std::string_view::npos ? end : end + 1;
    }
    return at + 1;
}

} // namespace

QByteArray page_declared_charset(QByteArrayView body)
{
    const std::string_view text(body.data(), std::min(static_cast<std::size_t>(body.size()), kDeclarationWindow));
    for (std::size_t at = 0; (at = text.find('<', at)) != std::string_view::npos;) {
        if (!is_meta_at(text, at)) {
            at = past_markup(text, at);
            continue;
        }
        at += 6;
        if (std::optional<std::string> label = meta_declaration(text, at))
            return QByteArray::fromStdString(*label);
        ++at;
    }
    return {};
}

} // namespace ostrel
