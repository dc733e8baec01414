#include "cli/terminal.h"

#include <io.h>
#include <windows.h>

namespace ostrel::cli {

bool is_terminal(std::FILE* stream)
{
    return ::_isatty(::_fileno(stream)) != 0;
}

void use_utf8_console()
{
    ::SetConsoleOutputCP(CP_UTF8);
}

} // namespace ostrel::cli
