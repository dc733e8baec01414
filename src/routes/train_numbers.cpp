// SPDX-License-Identifier: MIT
#include "routes/train_numbers.h"

#include <algorithm>

namespace ostrel {

namespace {

// Splits a printed train number at its slash and compares such numbers by their upper-case keys.
std::string_view trimmed(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

// The views returned point into the caller's text, which must outlive them. The list is never
// empty: "K1/K4/K7" and "K1/" come back whole and untrimmed, while "K1 / K4" gives "K1" and "K4".
std::vector<std::string_view> numbers_in(std::string_view printed)
{
    const std::size_t slash = printed.find('/');
    if (slash == std::string_view::npos || printed.find('/', slash + 1) != std::string_view::npos)
        return {printed};
    const std::string_view first = trimmed(printed.substr(0, slash));
    const std::string_view second = trimmed(printed.substr(slash + 1));
    if (first.empty() || second.empty())
        return {printed};
    // This comparison minds letter case: "K1/K1" is one number, but "k1/K1" stays two. Callers
    // that ignore case compare by number_key, as share_a_number does.
    if (first == second)
        return {first};
    return {first, second};
}

std::string number_key(std::string_view number)
{
    std::string key(number);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

bool share_a_number(std::string_view a, std::string_view b)
{
    const std::vector<std::string_view> of_b = numbers_in(b);
    for (const std::string_view number : numbers_in(a)) {
        const std::string key = number_key(number);
        if (std::any_of(of_b.begin(), of_b.end(), [&](std::string_view other) { return number_key(other) == key; }))
            return true;
    }
    return false;
}

} // namespace ostrel
