// SPDX-License-Identifier: MIT
#include "export/file_system_rules.h"

#include <windows.h>

namespace ostrel {

QStringView path_characters()
{
    return u"/\\:";
}

bool is_access_refusal(std::error_code error)
{
    // Failures of Win32 calls come as the system's own error codes, those of the C runtime as errno values.
    if (error.category() == std::system_category()) {
        const int code = error.value();
        return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
    }
    return error == std::errc::permission_denied;
}

} // namespace ostrel
