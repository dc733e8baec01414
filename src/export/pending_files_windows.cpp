// SPDX-License-Identifier: MIT
#include "export/pending_files.h"

#include <windows.h>

namespace ostrel {

namespace {

// Handle values are multiples of four, handed out from the bottom of the process's table, so its handles sit close
// together; past a stretch of unused values this long above the last one in use, none is left. A process of ours
// holds a few hundred handles.
constexpr ULONG_PTR kUnusedStretch = 4 * 256;
constexpr ULONG_PTR kLastHandleValue = ULONG_PTR(1) << 18;

bool same_file(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// Closes every handle of this process open on the file at path. Only for a process about to end: the zip writer
// and the package check still hold theirs, and they are never used again.
void close_own_handles_to(const wchar_t* path) noexcept
{
    // Reading attributes only: this open is allowed whatever sharing the other handles allow.
    const HANDLE probe =
        ::CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return;
    BY_HANDLE_FILE_INFORMATION target;
    const bool known = ::GetFileInformationByHandle(probe, &target) != 0;
    ::CloseHandle(probe);
    if (!known)
        return;
    // Windows tells how many handles there are (Wine says none), so that a table with larger gaps is still read
    // through to the last one.
    DWORD open_handles = 0;
    if (!::GetProcessHandleCount(::GetCurrentProcess(), &open_handles))
        open_handles = 0;
    DWORD seen = 0;
    ULONG_PTR last_in_use = 0;
    for (ULONG_PTR value = 4; value <= kLastHandleValue; value += 4) {
        if (value > last_in_use + kUnusedStretch && seen >= open_handles)
            break;
        const auto handle = reinterpret_cast<HANDLE>(value);
        DWORD flags = 0;
        if (!::GetHandleInformation(handle, &flags))
            continue;
        ++seen;
        last_in_use = value;
        // Only files on disk are asked who they are: asking a pipe may wait on another thread's read.
        if (::GetFileType(handle) != FILE_TYPE_DISK)
            continue;
        BY_HANDLE_FILE_INFORMATION info;
        if (::GetFileInformationByHandle(handle, &info) && same_file(info, target))
            ::CloseHandle(handle);
    }
}

} // namespace

// Windows refuses to delete a file that a handle holds open without delete sharing, as the zip writer's and the
// package check's are; at the immediate end of the process those handles are closed first.
void remove_file_now(const std::filesystem::path::value_type* path) noexcept
{
    if (::DeleteFileW(path) || ::GetLastError() != ERROR_SHARING_VIOLATION)
        return;
    close_own_handles_to(path);
    ::DeleteFileW(path);
}

} // namespace ostrel
