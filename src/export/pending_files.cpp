// SPDX-License-Identifier: MIT
#include "export/pending_files.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

namespace ostrel {

namespace {

using PathChar = std::filesystem::path::value_type;

constexpr std::size_t kSlots = 8;
constexpr std::size_t kMaxPath = 4096;

// Removing: a remover is reading the path, so its owner may neither free nor refill the slot until it is done.
enum SlotState : int { Free, Filling, Ready, Removing };

// Fixed storage: a signal handler may neither allocate nor take a lock. Only lock-free atomics are safe in one.
static_assert(std::atomic<int>::is_always_lock_free);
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
    std::atomic<int>& state = slots[static_cast<std::size_t>(slot_)].state;
    // A remover on another thread (Windows' console handler, or a signal delivered to another thread) holds the
    // slot for one system call. One interrupting this very thread has finished before this line runs again.
    for (int expected = Ready; !state.compare_exchange_weak(expected, Free); expected = Ready) {
        if (expected != Removing)
            break;
        std::this_thread::yield();
    }
    slot_ = -1;
}

void remove_pending_files() noexcept
{
    for (Slot& slot : slots) {
        int expected = Ready;
        if (slot.state.compare_exchange_strong(expected, Removing)) {
            remove_file_now(slot.path.data());
            slot.state.store(Ready);
        }
    }
}

} // namespace ostrel
