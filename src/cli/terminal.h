// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <cstdio>

namespace ostrel::cli {

// Whether the stream is a terminal (a console on Windows) rather than a file or a pipe.
bool is_terminal(std::FILE* stream);

// Makes the console show the UTF-8 this program writes; nothing to do where terminals take UTF-8 already.
void use_utf8_console();

// The command line as the user typed it, the program's name first, before any QCoreApplication exists: on Windows
// argv holds only what the ANSI code page can say, so the wide command line is read instead.
QStringList command_line_arguments(int argc, char** argv);

} // namespace ostrel::cli
