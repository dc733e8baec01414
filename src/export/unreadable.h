// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace ostrel {

// Why a file would not open for reading, in Chinese: Qt's own reasons are English.
QString why_unreadable(const QString& path);

} // namespace ostrel
