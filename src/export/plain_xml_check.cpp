// SPDX-License-Identifier: MIT
#include "export/plain_xml_check.h"

#include <array>
#include <cstdint>

namespace ostrel {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
constexpr std::size_t kMaxDepth = 256;
constexpr std::size_t kMaxAttributes = 32;

// Byte classes, looked up once per byte: the sheets are mostly short tags, where tests per character add up.
enum : std::uint8_t { kSpace = 1, kNameStart = 2, kNameChar = 4, kPlainText = 8, kPlainValue = 16 };

constexpr std::array<std::uint8_t, 256> make_classes()
{
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 128; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool name = letter || (c >= '0' && c <= '9') || c == '-' || c == '.';
        const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        const bool character = c >= 0x20 || space;
        std::uint8_t bits = 0;
        bits |= space ? kSpace : 0;
        bits |= letter ? kNameStart : 0;
        bits |= name ? kNameChar : 0;
        // '>' ends "]]>", which text may not hold; '<' and '&' start markup and references.
        bits |= character && c != '<' && c != '&' && c != '>' ? kPlainText : 0;
        bits |= character && c != '<' && c != '&' && c != '"' && c != '\'' ? kPlainValue : 0;
        classes[c] = bits;
    }
    return classes;
}

constexpr std::array<std::uint8_t, 256> kClasses = make_classes();

bool is(unsigned char c, std::uint8_t kind)
{
    return (kClasses[c] & kind) != 0;
}

bool is_xml_char(std::uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

class Reader {
public:
    explicit Reader(std::string_view xml)
        : at_(reinterpret_cast<const unsigned char*>(xml.data())), end_(at_ + xml.size())
    {
    }

    bool document();

private:
    bool more() const { return at_ < end_; }
    bool next_is(unsigned char c) const { return at_ < end_ && *at_ == c; }
    bool skip_spaces()
    {
        const unsigned char* start = at_;
        skip(kSpace);
        return at_ != start;
    }
    // Moves past the bytes of a kind. A local pointer, as a byte read could alias at_ for the compiler.
    void skip(std::uint8_t kind)
    {
        const unsigned char* at = at_;
        while (at < end_ && is(*at, kind))
            ++at;
        at_ = at;
    }
    bool name(std::string_view& read);
    bool reference();
    bool utf8_character();
    bool text();
    bool attribute_value();
    bool start_tag(std::string_view& read, bool& empty);
    bool end_tag(std::string_view open);

    const unsigned char* at_;
    const unsigned char* end_;
    std::array<std::string_view, kMaxAttributes> attributes_;
};

// An NCName, or two joined by one colon, in ASCII; anything else is left to the strict parser.
bool Reader::name(std::string_view& read)
{
    const unsigned char* start = at_;
    for (int part = 0; part < 2; ++part) {
        if (!more() || !is(*at_, kNameStart))
            return false;
        skip(kNameChar);
        if (!next_is(':'))
            break;
        if (part == 0)
            ++at_;
    }
    read = std::string_view(reinterpret_cast<const char*>(start), static_cast<std::size_t>(at_ - start));
    return true;
}

// One of the five predefined entities or a character reference to a character XML allows.
bool Reader::reference()
{
    ++at_; // '&'
    if (!next_is('#')) {
        for (const std::string_view entity : {"amp;", "lt;", "gt;", "quot;", "apos;"}) {
            if (std::size_t(end_ - at_) >= entity.size() &&
                std::string_view(reinterpret_cast<const char*>(at_), entity.size()) == entity) {
                at_ += entity.size();
                return true;
            }
        }
        return false;
    }
    ++at_;
    const bool hex = next_is('x');
    if (hex)
        ++at_;
    std::uint32_t value = 0;
    int digits = 0;
    for (; more() && digits <= 8; ++at_, ++digits) {
        const unsigned char c = *at_;
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = value * (hex ? 16 : 10) + digit;
    }
    if (digits == 0 || digits > 8 || !next_is(';'))
        return false;
    ++at_;
    return is_xml_char(value);
}

// A character of two to four bytes of well-formed UTF-8 that XML allows (not U+FFFE or U+FFFF).
bool Reader::utf8_character()
{
    const unsigned char lead = *at_;
    const auto continuation = [&](std::ptrdiff_t i, unsigned char low, unsigned char high) {
        return end_ - at_ > i && at_[i] >= low && at_[i] <= high;
    };
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (!continuation(1, 0x80, 0xBF))
            return false;
        at_ += 2;
        return true;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        if (!continuation(1, low, high) || !continuation(2, 0x80, 0xBF))
            return false;
        if (lead == 0xEF && at_[1] == 0xBF && at_[2] >= 0xBE)
            return false;
        at_ += 3;
        return true;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        if (!continuation(1, low, high) || !continuation(2, 0x80, 0xBF) || !continuation(3, 0x80, 0xBF))
            return false;
        at_ += 4;
        return true;
    }
    return false;
}

// Character data up to the next '<'.
bool Reader::text()
{
    for (;;) {
        skip(kPlainText);
        if (!more() || *at_ == '<')
            return true;
        const unsigned char c = *at_;
        if (c == '&') {
            if (!reference())
                return false;
        } else if (c >= 0x80) {
            if (!utf8_character())
                return false;
        } else if (c == '>') {
            // "]]>" may not stand in text; the two bytes before are text of this element or its tag's '>'.
            if (at_[-1] == ']' && at_[-2] == ']')
                return false;
            ++at_;
        } else {
            return false; // a control character
        }
    }
}

bool Reader::attribute_value()
{
    if (!next_is('"') && !next_is('\''))
        return false;
    const unsigned char quote = *at_++;
    for (;;) {
        skip(kPlainValue);
        if (!more())
            return false;
        const unsigned char c = *at_;
        if (c == quote) {
            ++at_;
            return true;
        }
        if (c == '&') {
            if (!reference())
                return false;
        } else if (c >= 0x80) {
            if (!utf8_character())
                return false;
        } else if (c == '"' || c == '\'') {
            ++at_;
        } else {
            return false; // '<' or a control character
        }
    }
}

// From just after '<' to just after the tag's '>': the element's name, its attributes each named once.
bool Reader::start_tag(std::string_view& read, bool& empty)
{
    if (!name(read))
        return false;
    std::size_t attributes = 0;
    for (;;) {
        const bool spaced = skip_spaces();
        if (!more())
            return false;
        if (*at_ == '>') {
            ++at_;
            empty = false;
            return true;
        }
        if (*at_ == '/') {
            ++at_;
            empty = true;
            if (!next_is('>'))
                return false;
            ++at_;
            return true;
        }
        std::string_view attribute;
        if (!spaced || attributes == kMaxAttributes || !name(attribute))
            return false;
        for (std::size_t i = 0; i < attributes; ++i) {
            const std::string_view seen = attributes_[i];
            if (seen.size() == attribute.size() && seen.front() == attribute.front() && seen == attribute)
                return false;
        }
        attributes_[attributes++] = attribute;
        skip_spaces();
        if (!next_is('='))
            return false;
        ++at_;
        skip_spaces();
        if (!attribute_value())
            return false;
    }
}

// From just after "</" to just after its '>'. Compared with the open element's name in place: most tags are short,
// and a call to compare them costs more than the bytes.
bool Reader::end_tag(std::string_view open)
{
    if (static_cast<std::size_t>(end_ - at_) <= open.size())
        return false;
    for (const char c : open) {
        if (*at_++ != static_cast<unsigned char>(c))
            return false;
    }
    if (is(*at_, kNameChar) || *at_ == ':')
        return false;
    skip_spaces();
    if (!next_is('>'))
        return false;
    ++at_;
    return true;
}

bool Reader::document()
{
    const std::size_t size = static_cast<std::size_t>(end_ - at_);
    if (size >= kDeclaration.size() &&
        std::string_view(reinterpret_cast<const char*>(at_), kDeclaration.size()) == kDeclaration)
        at_ += kDeclaration.size();
    skip_spaces();
    std::array<std::string_view, kMaxDepth> open;
    std::size_t depth = 0;
    while (next_is('<')) {
        ++at_;
        if (next_is('/')) {
            ++at_;
            if (depth == 0 || !end_tag(open[depth - 1]))
                return false;
            --depth;
        } else {
            std::string_view element;
            bool empty = false;
            if (depth == kMaxDepth || !start_tag(element, empty))
                return false;
            if (!empty)
                open[depth++] = element;
        }
        if (depth == 0) {
            skip_spaces();
            return !more();
        }
        if (!text())
            return false;
    }
    return false;
}

} // namespace

bool plainly_well_formed(std::string_view xml)
{
    return Reader(xml).document();
}

} // namespace ostrel
