// SPDX-License-Identifier: MIT
#include "export/pending_files.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace ostrel {

namespace {

using PathChar = std::filesystem::path::value_type;

constexpr std::size_t kSlots = 8;
constexpr std::size_t kMaxPath = 4096;

enum SlotState : int { Free, Filling, Ready };

// Fixed storage: a signal handler may neither allocate nor take a lock.
struct Slot {
    std::atomic<int> state{Free};
    std::array<PathChar, kMaxPath> path{};
};
std::array<Slot, kSlots> slots;

} // namespace

void PendingFile::set(const std::filesystem::path& path)
{
    clear();
    const auto& native = path.native();
    if (native.size() >= kMaxPath)
        return;
    for (std::size_t index = 0; index < kSlots; ++index) {
        int expected = Free;
        if (slots[index].state.compare_exchange_strong(expected, Filling)) {
            std::copy(native.begin(), native.end(), slots[index].path.begin());
            slots[index].path[native.size()] = PathChar{};
            slots[index].state.store(Ready);
            slot_ = static_cast<int>(index);
            return;
        }
    }
}

void PendingFile::clear()
{
    if (slot_ < 0)
        return;
    slots[static_cast<std::size_t>(slot_)].state.store(Free);
    slot_ = -1;
}

void remove_pending_files() noexcept
{
    for (Slot& slot : slots) {
        if (slot.state.load() == Ready)
            remove_file_now(slot.path.data());
    }
}

} // namespace ostrel
