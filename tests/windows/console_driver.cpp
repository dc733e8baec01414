// SPDX-License-Identifier: MIT
// console_driver REPORT CTRL_C_COUNT WAIT_FOR PROGRAM [ARGS...]: runs PROGRAM in this console as the user's shell
// would. With a count above zero, waits until a file matching the pattern WAIT_FOR exists and holds bytes, then
// presses Ctrl+C that many times at once. Writes to REPORT the program's exit status and the console's output code
// page before and after it ran. Needs a console: under Wine, run it on a terminal (script(1) gives one).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Quoted as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& argument)
{
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        result.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    result.append(backslashes * 2, L'\\');
    return result + L"\"";
}

bool nonempty_match(const wchar_t* pattern)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool any = false;
    do
        any = any || found.nFileSizeLow != 0 || found.nFileSizeHigh != 0;
    while (!any && FindNextFileW(search, &found));
    FindClose(search);
    return any;
}

// This process stays to the end to report; the program it runs has handlers of its own.
BOOL WINAPI ignore_event(DWORD)
{
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 5)
        return 2;
    const wchar_t* report_path = argv[1];
    const int presses = _wtoi(argv[2]);
    const wchar_t* wait_for = argv[3];
    SetConsoleCtrlHandler(ignore_event, TRUE);

    std::wstring command_line;
    for (int index = 4; index < argc; ++index)
        command_line += (index > 4 ? L" " : L"") + quoted(argv[index]);
    const UINT code_page_before = GetConsoleOutputCP();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 3;
    bool waited = true;
    if (presses > 0) {
        waited = false;
        // Polled as fast as the system allows: the moment waited for may last only a fraction of a second. Up to two
        // minutes, however long the program takes to get there.
        const ULONGLONG deadline = GetTickCount64() + 120000;
        while (!waited && GetTickCount64() < deadline) {
            waited = nonempty_match(wait_for);
            if (!waited && WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0)
                break;
        }
        for (int press = 0; waited && press < presses; ++press)
            GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    }
    WaitForSingleObject(process.hProcess, 120000);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);

    FILE* report = _wfopen(report_path, L"wb"); // LF lines, for the shell that reads them
    if (!report)
        return 4;
    std::fprintf(report, "waited=%s\nexit=%lu\ncode_page_before=%u\ncode_page_after=%u\n", waited ? "yes" : "no",
                 static_cast<unsigned long>(status), code_page_before, GetConsoleOutputCP());
    std::fclose(report);
    return 0;
}
