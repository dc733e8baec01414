// SPDX-License-Identifier: MIT
#pragma once

class QGridLayout;
class QPushButton;
class QString;
class QWidget;

namespace ostrel {

// Which cell edges a widget clings to; it keeps its natural size along the others.
enum class Sticky { West, All, NorthSouth, SouthEast };

// A widget's place in the window grid, with padding outside the widget as in a classic grid geometry manager.
struct GridCell {
    int row;
    int column;
    int column_span;
    int pad_y;
    int pad_left;
    int pad_right;
    Sticky sticky;
};

// QGridLayout has no per-widget padding, so each widget sits in a bare holder whose margins are the padding.
void place(QGridLayout* grid, QWidget* widget, const GridCell& cell);
// The same, the widget named first: its holder takes the name too.
void place(QGridLayout* grid, QWidget* widget, const char* name, const GridCell& cell);

// A button named `name` in the grid of `root`; Enter in the entry or the information box never presses it.
QPushButton* place_button(QWidget* root, const QString& text, const char* name, const GridCell& cell);

} // namespace ostrel
