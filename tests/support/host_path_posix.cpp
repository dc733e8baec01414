// SPDX-License-Identifier: MIT
#include "support/host_path.h"

namespace ostrel::testing {

QString host_path(const QString& path)
{
    return path;
}

} // namespace ostrel::testing
