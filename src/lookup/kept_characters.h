// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// The tree builder turns control characters (other than white space and NUL) and noncharacters into U+FFFD, where
// browsers keep them. Before parsing, each is swapped for a stand-in from the last private-use plane, which the tree
// builder leaves alone and tokenizes as it would the original (neither is markup); the reader swaps them back.

// The page with stand-ins, or nothing when the page holds no such character (nothing to do) or already holds a
// stand-in code point (it could not be told apart; the tree builder's U+FFFD stays then).
std::optional<std::string> shield_kept_characters(std::string_view html_utf8);

// Whether the page holds a kept character or a stand-in code point: either way the tree builder's reading of it
// goes through the stand-ins or their U+FFFD.
bool holds_kept_characters(std::string_view html_utf8);

// Swaps the stand-ins in `text` back to the characters they stand for.
std::string restore_kept_characters(std::string_view text);

} // namespace ostrel
