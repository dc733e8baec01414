// SPDX-License-Identifier: MIT
#include "cli/terminal.h"

#include <unistd.h>

namespace ostrel::cli {

bool is_terminal(std::FILE* stream)
{
    return ::isatty(::fileno(stream)) == 1;
}

void use_utf8_console() {}

QStringList command_line_arguments(int argc, char** argv)
{
    // As QCoreApplication reads them on this platform.
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    return arguments;
}

} // namespace ostrel::cli
