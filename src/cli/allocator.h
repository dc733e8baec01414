// SPDX-License-Identifier: MIT
#pragma once

namespace ostrel::cli {

// Has the C library's allocator keep the memory a run frees for the run's next blocks. A run frees and takes blocks
// of hundreds of kilobytes (the page, the parsed rows, the workbook's cells); by default each one above 128 KiB is
// fresh memory from the kernel, a page fault for every 4 KiB touched, and freed memory is handed back soon after.
// Nothing to do where the allocator already works so.
void keep_freed_memory_for_the_run();

} // namespace ostrel::cli
