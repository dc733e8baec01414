// SPDX-License-Identifier: MIT
#pragma once

namespace ostrel {

// Under a file-size limit, POSIX kills a process whose write passes it (SIGXFSZ). Ignoring the signal turns that
// into a failed write, which the export reports in its error box like any other; the earlier files stay as they
// were. Call once at start-up. Windows has no such signal and does nothing.
void ignore_file_size_signal();

} // namespace ostrel
