// SPDX-License-Identifier: MIT
#pragma once

#include "lookup/fetch_result.h"

#include <QString>

namespace ostrel {

// Stations in a row that could not reach the site before a run gives up on it, rather than wait out the deadline for
// every station left.
inline constexpr int kUnreachableStations = 3;

// Why a request failed, in Chinese, to follow the query's own message; empty for Failure::None.
QString fetch_failure_reason(FetchResult::Failure failure);

// Whether the failure says that the site itself is out of reach, so that the next station's request would fail the
// same way; a page too large or a redirect loop is one station's answer.
bool is_site_unreachable(FetchResult::Failure failure);

} // namespace ostrel
