#pragma once

#include <QByteArray>
#include <functional>

namespace ostrel::testing {

// Runs `work` in a forked child, so that what it changes (limits, identity, mounts) cannot touch the test process,
// and returns the bytes it gave back; empty if the child could not be started.
QByteArray run_in_child(const std::function<QByteArray()>& work);

} // namespace ostrel::testing
