// SPDX-License-Identifier: MIT
#include "window/tab_chain.h"

#include <QWidget>

namespace ostrel {

// Links neighbouring widgets pair by pair: three widgets make two links, fewer than two make none.
void set_tab_chain(std::initializer_list<QWidget*> chain)
{
    for (auto next = chain.begin(); next != chain.end() && next + 1 != chain.end(); ++next)
        QWidget::setTabOrder(*next, *(next + 1));
}

} // namespace ostrel
