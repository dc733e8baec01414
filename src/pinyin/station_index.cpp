// SPDX-License-Identifier: MIT
#include "pinyin/station_index.h"

#include "model/text_order.h"
#include "pinyin/character_readings.h"
#include "pinyin/place_name_readings.h"

#include <algorithm>
#include <tuple>

namespace ostrel {

namespace {

// Typed between syllables, or by a full-width keyboard: never part of what is matched.
bool is_separator(char32_t c)
{
    return QChar::isSpace(c) || c == U'\'' || c == U'\u2018' || c == U'\u2019';
}

// Full-width letters as plain ones, capitals as small ones, separators dropped.
std::u32string folded(QStringView text)
{
    const QString normal = text.toString().normalized(QString::NormalizationForm_KC).toCaseFolded();
    std::u32string out;
    for (const char32_t c : normal.toUcs4()) {
        if (!is_separator(c))
            out.push_back(c);
    }
    return out;
}

std::uint32_t letter_bit(char32_t c)
{
    return c >= U'a' && c <= U'z' ? std::uint32_t(1) << (c - U'a') : 0;
}

// A read today counts most; one months ago still counts, less. Often read weighs as much as lately read.
std::int64_t history_of(const KnownStation& station, const QDateTime& now)
{
    if (station.read_count <= 0 || !station.last_read.isValid())
        return 0;
    const qint64 days = station.last_read.secsTo(now) / 86400;
    const int weight = days < 1 ? 100 : days < 7 ? 70 : days < 30 ? 50 : days < 90 ? 30 : 10;
    return std::int64_t(weight) * std::min(station.read_count, 1000000);
}

enum class Reach { none, prefix, exact };

// Whether the query, consumed from the name's first character on, covers the name (exact) or a start of it. Each
// character takes itself, a whole reading, its first letter, its zh/ch/sh, or, where the query ends, any start of
// a reading. `reach` holds as bits how much of the query the characters so far can have taken.
Reach consume(const std::u32string& name, const std::vector<std::vector<std::string_view>>& readings,
              const std::u32string& query)
{
    const std::size_t m = query.size();
    if (m == 0 || m >= 64)
        return Reach::none;
    Reach best = Reach::none;
    std::uint64_t reach = 1;
    for (std::size_t i = 0; i < name.size() && reach != 0; ++i) {
        const bool last = i + 1 == name.size();
        std::uint64_t next = 0;
        const auto step = [&](std::size_t to, bool whole) {
            if (to < m)
                next |= std::uint64_t(1) << to;
            else
                best = std::max(best, last && whole ? Reach::exact : Reach::prefix);
        };
        for (std::size_t p = 0; p < m; ++p) {
            if ((reach >> p & 1) == 0)
                continue;
            if (query[p] == name[i])
                step(p + 1, true);
            for (const std::string_view r : readings[i]) {
                if (char32_t(r[0]) != query[p])
                    continue;
                std::size_t common = 1;
                while (common < r.size() && p + common < m && query[p + common] == char32_t(r[common]))
                    ++common;
                step(p + 1, true);
                if (common == r.size())
                    step(p + r.size(), true);
                else if (p + common == m)
                    step(m, false);
                if (common >= 2 && r.size() > 2 && r[1] == 'h' && (r[0] == 'z' || r[0] == 'c' || r[0] == 's'))
                    step(p + 2, true);
            }
        }
        reach = next;
    }
    return best;
}

} // namespace

struct StationIndex::Match {
    int tier; // 0 exact, 1 read before, 2 starts with the query, 3 holds it further in
    bool same_text;
    std::int64_t history;
    qint64 last_read;
    std::size_t index;

    bool operator<(const Match& o) const
    {
        return std::tuple(tier, !same_text, -history, -last_read, index) <
               std::tuple(o.tier, !o.same_text, -o.history, -o.last_read, o.index);
    }
};

StationIndex::StationIndex(const std::vector<KnownStation>& stations, const QDateTime& now)
{
    std::vector<const KnownStation*> sorted;
    for (const KnownStation& station : stations) {
        if (!station.name.trimmed().isEmpty())
            sorted.push_back(&station);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const KnownStation* a, const KnownStation* b) {
        return code_point_less(QStringView(a->name), QStringView(b->name));
    });
    // A name listed twice is one station: its reads add up.
    for (std::size_t i = 0; i < sorted.size();) {
        KnownStation merged = *sorted[i];
        for (++i; i < sorted.size() && sorted[i]->name == merged.name; ++i) {
            merged.read_count += sorted[i]->read_count;
            if (!merged.last_read.isValid() || sorted[i]->last_read > merged.last_read)
                merged.last_read = sorted[i]->last_read;
        }
        entries_.push_back(entry_for(merged, now));
    }
}

StationIndex::Entry StationIndex::entry_for(const KnownStation& station, const QDateTime& now)
{
    Entry entry;
    entry.name = station.name;
    entry.folded = folded(station.name);
    entry.readings.reserve(entry.folded.size());
    for (const char32_t c : entry.folded)
        entry.readings.push_back(character_readings(c));
    add_place_name_readings(entry.folded, entry.readings);
    if (!entry.folded.empty()) {
        entry.first_letters = letter_bit(entry.folded[0]);
        for (const std::string_view r : entry.readings[0])
            entry.first_letters |= letter_bit(char32_t(r[0]));
    }
    entry.history = history_of(station, now);
    entry.last_read = entry.history > 0 ? station.last_read.toMSecsSinceEpoch() : 0;
    return entry;
}

bool StationIndex::match(const Entry& entry, const std::u32string& query, Match& found)
{
    Reach reach = Reach::none;
    const std::uint32_t bit = letter_bit(query[0]);
    if ((bit != 0 && (entry.first_letters & bit) != 0) || (!entry.folded.empty() && entry.folded[0] == query[0]))
        reach = consume(entry.folded, entry.readings, query);
    const bool same_text = entry.folded == query;
    if (reach == Reach::none && entry.folded.find(query) == std::u32string::npos)
        return false;
    found.same_text = same_text;
    found.history = entry.history;
    found.last_read = entry.last_read;
    if (reach == Reach::exact || same_text)
        found.tier = 0;
    else if (entry.history > 0)
        found.tier = 1;
    else
        found.tier = reach == Reach::prefix ? 2 : 3;
    return true;
}

QStringList StationIndex::complete(QStringView typed) const
{
    const std::u32string query = folded(typed);
    if (query.empty())
        return {};
    std::vector<Match> matches;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Match found{};
        found.index = i;
        if (match(entries_[i], query, found))
            matches.push_back(found);
    }
    const std::size_t shown = std::min<std::size_t>(matches.size(), kMaxMatches);
    std::partial_sort(matches.begin(), matches.begin() + static_cast<std::ptrdiff_t>(shown), matches.end());
    QStringList names;
    for (std::size_t i = 0; i < shown; ++i)
        names.append(entries_[matches[i].index].name);
    return names;
}

} // namespace ostrel
