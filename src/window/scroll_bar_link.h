// SPDX-License-Identifier: MIT
#pragma once

class QAbstractScrollArea;
class QScrollBar;

namespace ostrel {

// The area draws its own scroll bar nowhere: `bar`, a separate widget in the next grid column, drives it and follows
// it.
void link_scroll_bar(QAbstractScrollArea* area, QScrollBar* bar);

} // namespace ostrel
