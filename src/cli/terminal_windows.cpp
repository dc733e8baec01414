// SPDX-License-Identifier: MIT
#include "cli/terminal.h"

#include <io.h>
#include <windows.h>

// After windows.h, whose definitions it needs.
#include <shellapi.h>

namespace ostrel::cli {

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
    ::SetConsoleOutputCP(CP_UTF8);
}

} // namespace ostrel::cli
