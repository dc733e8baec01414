// SPDX-License-Identifier: MIT
#include "window/grid_cell.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace ostrel {

namespace {

Qt::Alignment alignment_for(Sticky sticky)
{
    switch (sticky) {
    case Sticky::West:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case Sticky::All:
        return {};
    case Sticky::NorthSouth:
        return Qt::AlignHCenter; // no vertical flag: the layout stretches it vertically
    case Sticky::SouthEast:
        return Qt::AlignRight | Qt::AlignBottom;
    }
    return {};
}

} // namespace

void place(QGridLayout* grid, QWidget* widget, const GridCell& cell)
{
    auto* holder = new QWidget(grid->parentWidget());
    holder->setObjectName(QStringLiteral("cell_") + widget->objectName());
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(cell.pad_left, cell.pad_y, cell.pad_right, cell.pad_y);
    box->setSpacing(0);
    box->addWidget(widget, 0, alignment_for(cell.sticky));
    grid->addWidget(holder, cell.row, cell.column, 1, cell.column_span);
}

void place(QGridLayout* grid, QWidget* widget, const char* name, const GridCell& cell)
{
    widget->setObjectName(QLatin1String(name));
    place(grid, widget, cell);
}

QPushButton* place_button(QWidget* root, const QString& text, const char* name, const GridCell& cell)
{
    auto* button = new QPushButton(text, root);
    button->setAutoDefault(false);
    place(static_cast<QGridLayout*>(root->layout()), button, name, cell);
    return button;
}

} // namespace ostrel
