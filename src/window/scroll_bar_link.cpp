// SPDX-License-Identifier: MIT
#include "window/scroll_bar_link.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace ostrel {

void link_scroll_bar(QAbstractScrollArea* area, QScrollBar* bar)
{
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* inner = area->verticalScrollBar();
    const auto follow_range = [inner, bar] {
        bar->setRange(inner->minimum(), inner->maximum());
        bar->setPageStep(inner->pageStep());
        bar->setSingleStep(inner->singleStep());
    };
    // From the start, not only from the first change: a bare scroll bar would show a handle over an empty view.
    follow_range();
    QObject::connect(inner, &QScrollBar::rangeChanged, bar, follow_range);
    QObject::connect(inner, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
    QObject::connect(bar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
}

} // namespace ostrel
