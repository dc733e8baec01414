// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

namespace ostrel {

// The most bytes a station's page may hold, as the site sends it (after decompression) or as a file gives it, and
// the most a list of station names may hold. A large station's page is about 250 KB, a list of every station 30 KB.
inline constexpr qint64 kPageSizeCap = qint64(8) * 1024 * 1024;

} // namespace ostrel
