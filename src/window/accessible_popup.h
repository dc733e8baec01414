// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace ostrel {

// Qt leaves popup windows out of the application's accessible tree, so no screen reader finds a completer's list.
// Makes `popup` a child window of `host` and lists it last among the host's accessible children, as a combo box
// lists its drop-down; the popup keeps Qt's own interface for item views. `host` must already hold, as an earlier
// child, whatever owns and deletes the popup.
void make_popup_accessible(QWidget* host, QWidget* popup);

} // namespace ostrel
