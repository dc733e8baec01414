// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace ostrel {

// The temporary files being written at this moment, so that a process told to end at once (a second Ctrl+C) can
// still remove them rather than leave a half-written file behind.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile() { clear(); }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // A path too long for the fixed table, or a full table, is simply not tracked.
    void set(const std::filesystem::path& path);
    void clear();

private:
    int slot_ = -1;
};

// Removes every pending file. Safe in a POSIX signal handler and from another thread: it reads fixed buffers only,
// holds each slot against clear() and set() while it reads the path, and calls the system's file removal directly.
void remove_pending_files() noexcept;

// The system call itself, one per platform.
void remove_file_now(const std::filesystem::path::value_type* path) noexcept;

} // namespace ostrel
