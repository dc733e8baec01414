// SPDX-License-Identifier: MIT
#pragma once

#include <initializer_list>

class QWidget;

namespace ostrel {

// Tab goes from each widget to the next, in the order given.
void set_tab_chain(std::initializer_list<QWidget*> chain);

} // namespace ostrel
