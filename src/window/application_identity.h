// SPDX-License-Identifier: MIT
#pragma once

namespace ostrel {

// The icon and desktop entry name the program shows itself with; call after creating the QApplication.
void set_application_identity();

} // namespace ostrel
