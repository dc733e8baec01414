// SPDX-License-Identifier: MIT
#include "lookup/kept_characters.h"

#include "lookup/utf8_append.h"

namespace ostrel {

namespace {

constexpr char32_t kStandInBase = 0x100000;
// Stand-ins for U+xFFFE and U+xFFFF of plane x; U+10FFFE itself would be a noncharacter.
constexpr char32_t kPlaneEndBase = 0x10F000;

bool is_kept(char32_t c)
{
    return (c >= 0x01 && c <= 0x08) || c == 0x0B || (c >= 0x0E && c <= 0x1F) || (c >= 0x7F && c <= 0x9F) ||
           (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

char32_t stand_in(char32_t c)
{
    return (c & 0xFFFE) == 0xFFFE ? kPlaneEndBase + (c >> 16) * 2 + (c & 1) : kStandInBase + c;
}

std::optional<char32_t> original_of(char32_t c)
{
    if (c >= kPlaneEndBase && c < kPlaneEndBase + 2 * 17)
        return ((c - kPlaneEndBase) / 2 << 16) | 0xFFFE | ((c - kPlaneEndBase) & 1);
    if (c >= kStandInBase && c < kStandInBase + 0x10000 && is_kept(c - kStandInBase))
        return c - kStandInBase;
    return std::nullopt;
}

// Decodes the code point at `at` of valid UTF-8 and moves past it.
char32_t next_code_point(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length && at + i < text.size(); ++i)
        c = (c << 6) | (byte(at + i) & 0x3F);
    at += length;
    return c;
}

bool is_stand_in(char32_t c)
{
    return original_of(c).has_value();
}

enum class Found { Neither, Kept, StandIn };

// Whether the page holds a stand-in or, failing that, a kept character.
Found find_kept_characters(std::string_view html_utf8)
{
    bool any_kept = false;
    for (std::size_t at = 0; at < html_utf8.size();) {
        const auto lead = static_cast<unsigned char>(html_utf8[at]);
        // Only these lead bytes begin a kept character or a stand-in; the rest are skipped undecoded.
        if (lead >= 0x80 && lead != 0xC2 && lead != 0xEF && lead < 0xF0) {
            at += lead < 0xE0 ? 2 : 3;
            continue;
        }
        // Plain ASCII that is neither control nor DEL needs no decoding either.
        if (lead >= 0x20 && lead < 0x7F) {
            ++at;
            continue;
        }
        const char32_t c = next_code_point(html_utf8, at);
        if (is_stand_in(c))
            return Found::StandIn;
        any_kept = any_kept || is_kept(c);
    }
    return any_kept ? Found::Kept : Found::Neither;
}

} // namespace

bool holds_kept_characters(std::string_view html_utf8)
{
    return find_kept_characters(html_utf8) != Found::Neither;
}

std::optional<std::string> shield_kept_characters(std::string_view html_utf8)
{
    if (find_kept_characters(html_utf8) != Found::Kept)
        return std::nullopt;
    std::string shielded;
    shielded.reserve(html_utf8.size() + html_utf8.size() / 8);
    for (std::size_t at = 0; at < html_utf8.size();) {
        const std::size_t begin = at;
        const char32_t c = next_code_point(html_utf8, at);
        if (is_kept(c))
            append_utf8(shielded, stand_in(c));
        else
            shielded.append(html_utf8.substr(begin, at - begin));
    }
    return shielded;
}

std::string restore_kept_characters(std::string_view text)
{
    std::string restored;
    restored.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t begin = at;
        const char32_t c = next_code_point(text, at);
        if (const auto original = original_of(c))
            append_utf8(restored, *original);
        else
            restored.append(text.substr(begin, at - begin));
    }
    return restored;
}

} // namespace ostrel
