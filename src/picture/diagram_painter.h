// SPDX-License-Identifier: MIT
#pragma once

#include "diagram/diagram_drawing.h"

#include <QFont>
#include <QRectF>
#include <optional>

class QPainter;

namespace ostrel::picture {

// The diagram's face at a size in the painter's units, bold or not: the first CJK face the system has.
QFont diagram_font(const QPainter& painter, double size, bool bold = false);

struct PaintOptions {
    std::optional<std::size_t> highlighted; // a train of the diagram, drawn wider and last
    QRectF visible;                         // in the drawing's units; empty: all of it
};

// Paints the drawing in its own units: the painter's transform places and scales it.
void paint_diagram(QPainter& painter, const diagram::DiagramDrawing& drawing, const PaintOptions& options = {});

} // namespace ostrel::picture
