// SPDX-License-Identifier: MIT
#include "export/file_size_signal.h"

#include <csignal>

namespace ostrel {

void ignore_file_size_signal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace ostrel
