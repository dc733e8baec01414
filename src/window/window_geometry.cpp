// SPDX-License-Identifier: MIT
#include "window/window_geometry.h"

namespace ostrel {

QRect centred_window_geometry(const QRect& screen)
{
    // Widen before multiplying so a huge virtual screen cannot overflow.
    const int width = static_cast<int>(qint64(screen.width()) * 2 / 3);
    const int height = static_cast<int>(qint64(screen.height()) * 2 / 3);
    const int left = (screen.width() - width) / 2;
    const int top = (screen.height() - height) / 2;
    return QRect(screen.left() + left, screen.top() + top, width, height);
}

} // namespace ostrel
