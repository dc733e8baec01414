// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace ostrel::testing {

// The path under which the machine running the tests sees a file: the same path on Linux; under Wine, the Linux
// path that a Windows path stands for, so Linux tools such as the workbook reader can open what a test wrote.
QString host_path(const QString& path);

} // namespace ostrel::testing
