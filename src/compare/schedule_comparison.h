// SPDX-License-Identifier: MIT
#pragma once

#include "model/train_record.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// In the order the changes are listed.
enum class ChangeKind { Added, Stopped, Renumbered, Rerouted, Retimed };
inline constexpr std::size_t kChangeKindCount = 5;

// "新增", "停开", "改号", "改始发终到", "改点".
std::string_view change_kind_name(ChangeKind kind);
std::optional<ChangeKind> change_kind_named(std::string_view name);

// One train that differs between the two lists. A side the train is missing from is an empty record.
struct TrainChange {
    ChangeKind kind = ChangeKind::Added;
    TrainRecord earlier;
    TrainRecord later;
    std::string shift; // for Retimed: "+5", "−12" (U+2212), or both times' shifts when they differ

    // The number the change is listed under: the later one, or the earlier for a stopped train.
    const std::string& train_no() const { return kind == ChangeKind::Stopped ? earlier.train_no : later.train_no; }
    bool operator==(const TrainChange&) const = default;
};

struct ChangeCounts {
    std::array<std::size_t, kChangeKindCount> changed{};
    std::size_t unchanged = 0;

    std::size_t of(ChangeKind kind) const { return changed[static_cast<std::size_t>(kind)]; }
    bool operator==(const ChangeCounts&) const = default;
};

struct ScheduleComparison {
    std::vector<TrainChange> changes; // by kind, then train number in code-point order
    ChangeCounts counts;
};

// What changed at one station from the earlier list to the later. The result does not depend on either list's order.
ScheduleComparison compare_schedules(const std::vector<TrainRecord>& earlier, const std::vector<TrainRecord>& later);

// "新增3，停开2，改号1，改始发终到0，改点5，不变585".
std::string counts_line(const ChangeCounts& counts);

// Minutes after midnight of "9:05" or "09:05"; nothing for any other text.
std::optional<int> minutes_of_day(std::string_view time);

// The minutes from one time of day to another, the short way round midnight: 23:58 to 00:03 is +5. Nothing when
// either is not a time.
std::optional<int> shift_between(std::string_view from, std::string_view to);

// Signed minutes as listed: "+5", "−12" with U+2212, "0".
std::string shift_text(int minutes);

} // namespace ostrel
