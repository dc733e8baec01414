// SPDX-License-Identifier: MIT
#pragma once

#include <QPalette>

class QWidget;

namespace ostrel::testing {

// A dark theme's palette, as a user's desktop may set it: dark window and base, light text.
QPalette dark_palette();

// The README's pictures of `widget`: as it stands into `light`, then under the dark palette into `dark` unless that
// is null. False when a picture cannot be saved.
bool save_light_and_dark(QWidget& widget, const char* light, const char* dark);

} // namespace ostrel::testing
