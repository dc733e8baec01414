// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

// The table generate_readings.py writes from Unihan at build time. Read it through character_readings().
namespace ostrel::readings_table {

// Code points first .. first + count - 1, whose sets are named from position `offset` of kCharacterSets on.
struct Run {
    std::uint32_t first;
    std::uint32_t count;
    std::uint32_t offset;
};

// The alphabet of the two-digit set numbers in kCharacterSets.
extern const char kDigits[];
// Every toneless syllable, in ASCII lower case.
extern const char* const kSyllables[];
// Set s holds the syllables kSetMembers[kSetStarts[s]] .. kSetMembers[kSetStarts[s + 1] - 1]; set 0 is empty.
extern const std::uint32_t kSetStarts[];
extern const std::uint16_t kSetMembers[];
extern const std::size_t kRunCount;
extern const Run kRuns[];
// Two digits per code point of the runs: the number of the set of its readings.
extern const char kCharacterSets[];

} // namespace ostrel::readings_table
