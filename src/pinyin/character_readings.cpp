// SPDX-License-Identifier: MIT
#include "pinyin/character_readings.h"

#include "pinyin/readings_table.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ostrel {

namespace {

using namespace readings_table;

const std::array<std::uint8_t, 128>& digit_values()
{
    static const std::array<std::uint8_t, 128> values = [] {
        std::array<std::uint8_t, 128> v{};
        for (std::size_t i = 0; kDigits[i] != '\0'; ++i)
            v[static_cast<unsigned char>(kDigits[i])] = static_cast<std::uint8_t>(i);
        return v;
    }();
    return values;
}

std::size_t set_of(char32_t code_point)
{
    const Run* end = kRuns + kRunCount;
    const Run* run = std::upper_bound(kRuns, end, code_point, [](char32_t cp, const Run& r) { return cp < r.first; });
    if (run == kRuns)
        return 0;
    --run;
    if (code_point - run->first >= run->count)
        return 0;
    const char* digits = kCharacterSets + 2 * (run->offset + (code_point - run->first));
    const auto& values = digit_values();
    const std::size_t base = std::strlen(kDigits);
    return values[static_cast<unsigned char>(digits[0])] * base + values[static_cast<unsigned char>(digits[1])];
}

} // namespace

std::vector<std::string_view> character_readings(char32_t code_point)
{
    const std::size_t set = set_of(code_point);
    std::vector<std::string_view> readings;
    for (std::uint32_t m = kSetStarts[set]; m < kSetStarts[set + 1]; ++m)
        readings.emplace_back(kSyllables[kSetMembers[m]]);
    return readings;
}

} // namespace ostrel
