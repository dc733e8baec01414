// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>
#include <filesystem>

namespace ostrel {

// The hidden name a file is written under beside its target, ".ostrel-" and 16 hexadecimal digits of `random`
// and ".tmp", and whether a name is of that form.
QString temporary_file_name(quint64 random);
bool is_temporary_file_name(const QString& name);

// Removes the temporary files that writers killed before they could finish left in `folder`: those of the form
// above that no process holds and that nothing has written to for a minute (a writer from before temporary files
// were held, or on a file system without locks, is still protected while it writes). Each folder once a process,
// before its first file there: what a later death leaves, a later run removes.
void remove_abandoned_temporary_files(const std::filesystem::path& folder);

} // namespace ostrel
