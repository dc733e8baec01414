// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

namespace ostrel {

// CPU time the calling thread has used so far, user and kernel. Budgets of parsing work count this rather than the
// wall clock, so a busy machine does not turn a page that reads quickly into a refused one.
std::chrono::nanoseconds thread_cpu_time();

} // namespace ostrel
