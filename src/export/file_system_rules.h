// SPDX-License-Identifier: MIT
#pragma once

#include <QStringView>
#include <system_error>

namespace ostrel {

// What the file system of the platform makes of a typed name and of a failure.

// Characters that would make the system read a typed file name as a path to another place: the separators, and
// on Windows ':' as well, which names a drive ("D:x") or an alternate data stream ("北京:x").
QStringView path_characters();

// A refusal of access. On Windows a file that another program holds open without sharing, as a spreadsheet
// application does, is refused with a sharing or lock violation, which reads the same to the user.
bool is_access_refusal(std::error_code error);

} // namespace ostrel
