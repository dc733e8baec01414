// SPDX-License-Identifier: MIT
#include "export/pending_files.h"

#include <unistd.h>

namespace ostrel {

void remove_file_now(const std::filesystem::path::value_type* path) noexcept
{
    ::unlink(path); // async-signal-safe; a file already gone is no failure
}

} // namespace ostrel
