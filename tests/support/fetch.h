// SPDX-License-Identifier: MIT
#pragma once

#include "fetch/schedule_fetcher.h"

#include <chrono>
#include <optional>

namespace ostrel::testing {

// Runs one request to its end; nothing when finished() has not come within `wait`.
std::optional<FetchResult> fetch(ScheduleFetcher& fetcher, const QUrl& url,
                                 std::chrono::milliseconds wait = std::chrono::seconds(15));

} // namespace ostrel::testing
