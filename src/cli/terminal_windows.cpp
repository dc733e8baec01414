// SPDX-License-Identifier: MIT
#include "cli/terminal_windows.h"
#include "cli/terminal.h"

#include <atomic>
#include <cstdlib>
#include <io.h>
#include <windows.h>

// After windows.h, whose definitions it needs.
#include <shellapi.h>

namespace ostrel::cli {

namespace {

// The console is shared with the shell that started the program, which would go on in UTF-8 after it.
std::atomic<UINT> original_output_code_page{0};

void restore_at_exit()
{
    restore_console_code_page();
}

} // namespace

bool is_terminal(std::FILE* stream)
{
    return ::_isatty(::_fileno(stream)) != 0;
}

QStringList command_line_arguments(int, char**)
{
    QStringList arguments;
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!words)
        return arguments;
    for (int index = 0; index < count; ++index)
        arguments.append(QString::fromWCharArray(words[index]));
    ::LocalFree(words);
    return arguments;
}

void use_utf8_console()
{
    const UINT current = ::GetConsoleOutputCP();
    // Zero: no console at all.
    if (current == 0 || current == CP_UTF8 || !::SetConsoleOutputCP(CP_UTF8))
        return;
    if (original_output_code_page.exchange(current) == 0)
        std::atexit(restore_at_exit);
}

void restore_console_code_page() noexcept
{
    if (const UINT original = original_output_code_page.exchange(0); original != 0)
        ::SetConsoleOutputCP(original);
}

} // namespace ostrel::cli
