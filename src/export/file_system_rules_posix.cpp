// SPDX-License-Identifier: MIT
#include "export/file_system_rules.h"

namespace ostrel {

QStringView path_characters()
{
    // The backslash too: the same names must also work for Windows users.
    return u"/\\";
}

bool is_access_refusal(std::error_code error)
{
    return error == std::errc::permission_denied;
}

} // namespace ostrel
