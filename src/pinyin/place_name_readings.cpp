// SPDX-License-Identifier: MIT
#include "pinyin/place_name_readings.h"

#include <algorithm>

namespace ostrel {

namespace {

struct PlaceNameReading {
    std::u32string_view place;
    std::size_t character; // the one of the place's characters that reads differently
    std::string_view reading;
};

// Place names in which a character reads as none of Unihan's modern fields records, so the generated table cannot
// offer them. Source: the counties' standard names in Hanyu Pinyin, 乐亭县 Làotíng Xiàn (Hebei) and 宕昌县
// Tànchāng Xiàn (Gansu); reviewed by hand. The other well-known place-name readings (六安 lù, 蚌埠 bèng, 番禺 pān,
// 丽水 lí, 铅山 yán, 大埔 bù) are in Unihan's kXHC1983 and kTGHZ2013 already and are not repeated here.
// Applied only inside the place name, so that 乐山 does not read lào.
constexpr PlaceNameReading kPlaceNameReadings[] = {
    {U"乐亭", 0, "lao"},
    {U"宕昌", 0, "tan"},
};

} // namespace

void add_place_name_readings(std::u32string_view name, std::vector<std::vector<std::string_view>>& readings)
{
    for (const PlaceNameReading& place : kPlaceNameReadings) {
        for (auto at = name.find(place.place); at != std::u32string_view::npos; at = name.find(place.place, at + 1)) {
            std::vector<std::string_view>& known = readings[at + place.character];
            if (std::find(known.begin(), known.end(), place.reading) == known.end())
                known.push_back(place.reading);
        }
    }
}

} // namespace ostrel
