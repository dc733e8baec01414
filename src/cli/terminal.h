#pragma once

#include <cstdio>

namespace ostrel::cli {

// Whether the stream is a terminal (a console on Windows) rather than a file or a pipe.
bool is_terminal(std::FILE* stream);

// Makes the console show the UTF-8 this program writes; nothing to do where terminals take UTF-8 already.
void use_utf8_console();

} // namespace ostrel::cli
