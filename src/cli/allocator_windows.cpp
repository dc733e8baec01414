// SPDX-License-Identifier: MIT
#include "cli/allocator.h"

namespace ostrel::cli {

// The Windows heap keeps freed blocks for reuse by itself.
void keep_freed_memory_for_the_run() {}

} // namespace ostrel::cli
