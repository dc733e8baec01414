// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace ostrel {

// A temporary file held by the process writing it, so that another process can tell it from one that a killed
// writer left behind. On POSIX the holder keeps an advisory lock (flock) on it: a lock belongs to the open file
// rather than to the process, so the writer's other opens and closes of the same file (the workbook library's, the
// package check's) leave it in place, and the system drops it when the process dies, however it dies. On Windows
// the holder keeps a handle open that lets every other open share the file, deleting and renaming included, and a
// file with any handle open cannot be opened without sharing.
class HeldFile {
public:
    HeldFile() = default;
    ~HeldFile() { release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // Creates the file, which must not exist yet (an error equal to std::errc::file_exists if it does), and holds it
    // until release().
    std::error_code create(const std::filesystem::path& path);
    void release() noexcept;

private:
    std::intptr_t handle_ = -1;
};

// Removes the file at `path` when it is a plain file that no process holds and that nothing has written to for
// `settled`; links, folders and anything else are left. Whether it was removed.
bool remove_if_abandoned(const std::filesystem::path& path, std::chrono::seconds settled);

} // namespace ostrel
