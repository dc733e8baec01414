// SPDX-License-Identifier: MIT
#include "export/file_size_signal.h"

namespace ostrel {

void ignore_file_size_signal() {}

} // namespace ostrel
