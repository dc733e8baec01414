#include "cli/terminal.h"

#include <unistd.h>

namespace ostrel::cli {

bool is_terminal(std::FILE* stream)
{
    return ::isatty(::fileno(stream)) == 1;
}

void use_utf8_console() {}

} // namespace ostrel::cli
