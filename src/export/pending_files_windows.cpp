// SPDX-License-Identifier: MIT
#include "export/pending_files.h"

#include <windows.h>

namespace ostrel {

void remove_file_now(const std::filesystem::path::value_type* path) noexcept
{
    ::DeleteFileW(path);
}

} // namespace ostrel
