// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <chrono>
#include <optional>

namespace ostrel {

// How long an answer's Retry-After asks to wait after `now`: a number of seconds or an HTTP date, never more than
// `limit` nor less than nothing. Nothing when the value is missing or neither form.
std::optional<std::chrono::seconds> retry_after(const QByteArray& value, const QDateTime& now,
                                                std::chrono::seconds limit);

} // namespace ostrel
