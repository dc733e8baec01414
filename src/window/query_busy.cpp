// SPDX-License-Identifier: MIT
#include "window/query_busy.h"

#include <QApplication>
#include <QWidget>

namespace ostrel {

QueryBusy::QueryBusy(std::vector<QWidget*> waiting) : waiting_(std::move(waiting)) {}

QueryBusy::~QueryBusy()
{
    if (busy_)
        QApplication::restoreOverrideCursor();
}

void QueryBusy::set(bool busy)
{
    // Qt stacks override cursors, so a repeated set(true) would push a second one that the single
    // restore leaves behind; likewise set(false) when idle must not pop a cursor set elsewhere.
    if (busy_ == busy)
        return;
    busy_ = busy;
    for (QWidget* widget : waiting_)
        widget->setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace ostrel
