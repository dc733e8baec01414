// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

namespace ostrel {

// Two thirds of the screen in each direction, truncated, centred with the offset rounded down.
QRect centred_window_geometry(const QRect& screen);

} // namespace ostrel
