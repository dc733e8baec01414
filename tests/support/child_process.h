// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <functional>
#include <optional>

namespace ostrel::testing {

// Runs `body` in a forked child, whose limits, identity and mounts cannot touch the test process, and gives back the
// bytes it returned; nothing when the child died before it could report, as from a signal.
std::optional<QByteArray> run_in_child(const std::function<QByteArray()>& body);

} // namespace ostrel::testing
