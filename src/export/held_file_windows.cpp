// SPDX-License-Identifier: MIT
#include "export/held_file.h"

#include <windows.h>

namespace ostrel {

namespace {

struct Handle {
    HANDLE handle;
    ~Handle()
    {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
};

// FILETIME counts 100-nanosecond intervals.
ULONGLONG ticks(const FILETIME& time)
{
    return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

} // namespace

std::error_code HeldFile::create(const std::filesystem::path& path)
{
    release();
    // Reading data is access that an open without sharing conflicts with; every sharing is allowed, so that the
    // workbook library and the package check open the file as before, and the commit renames it.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
            return std::make_error_code(std::errc::file_exists);
        return std::error_code(static_cast<int>(code), std::system_category());
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    return {};
}

void HeldFile::release() noexcept
{
    if (handle_ != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
}

bool remove_if_abandoned(const std::filesystem::path& path, std::chrono::seconds settled)
{
    // Without sharing, the open fails while any other handle is open on the file: a live writer's, or a
    // spreadsheet application's. A link is opened as itself, and then left.
    const Handle file{::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file.handle, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return false;
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    constexpr ULONGLONG kTicksPerSecond = 10'000'000;
    if (ticks(now) < ticks(info.ftLastWriteTime) ||
        ticks(now) - ticks(info.ftLastWriteTime) < ULONGLONG(settled.count()) * kTicksPerSecond)
        return false;
    FILE_DISPOSITION_INFO disposition{TRUE};
    return ::SetFileInformationByHandle(file.handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

} // namespace ostrel
