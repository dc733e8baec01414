// SPDX-License-Identifier: MIT
#pragma once

#include "route_lookup/stored_diagram.h"

class QWidget;

namespace ostrel {

class ArchiveKeeper;
class DiagramWindow;

// 运行图…: the diagram's window, its completer fed with the archive's known stations and a train double-clicked
// opening its route; drawn at once when the choice names a line.
DiagramWindow* open_diagram_window(QWidget* parent, ArchiveKeeper& archive, const DiagramChoice& choice = {});

} // namespace ostrel
