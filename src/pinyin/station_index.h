// SPDX-License-Identifier: MIT
#pragma once

#include "pinyin/known_station.h"

#include <QDateTime>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Finds known station names by what a user types: Chinese (a prefix or any part of the name), full pinyin
// ("beijingxi", "beijing xi"), initials ("bjx") or a mix of them, every reading of a polyphonic character counting,
// and a place name's own reading too ("laoting" for 乐亭).
class StationIndex {
public:
    static constexpr int kMaxMatches = 10;

    StationIndex() = default;
    // `now` dates the reads, for ranking by how recently a station was read.
    explicit StationIndex(const std::vector<KnownStation>& stations,
                          const QDateTime& now = QDateTime::currentDateTimeUtc());

    // At most kMaxMatches names, best first: exact matches, then the stations read most recently and most often,
    // then names that start with what is typed, then names holding it further in; each group in code-point order.
    QStringList complete(QStringView typed) const;

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        QString name;
        std::u32string folded;                               // the name as typed text is compared with it
        std::vector<std::vector<std::string_view>> readings; // per character; none for a non-Han one
        std::uint32_t first_letters = 0; // a..z that can start a match, as bits, to skip most names at once
        std::int64_t history = 0;        // how much the station was read, and how lately; 0 never
        qint64 last_read = 0;            // ms since the epoch
    };
    struct Match;

    static Entry entry_for(const KnownStation& station, const QDateTime& now);
    static bool match(const Entry& entry, const std::u32string& query, Match& found);

    std::vector<Entry> entries_; // in code-point order of their names
};

} // namespace ostrel
