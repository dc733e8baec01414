// SPDX-License-Identifier: MIT
#pragma once

namespace ostrel::cli {

// Gives the console back the output code page it had before use_utf8_console(); once only, so the normal exit and
// the Ctrl+C handler's immediate end may both call it. Safe from any thread.
void restore_console_code_page() noexcept;

} // namespace ostrel::cli
