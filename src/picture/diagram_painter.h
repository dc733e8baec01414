// SPDX-License-Identifier: MIT
#pragma once

#include "diagram/diagram_drawing.h"

#include <QFont>
#include <QHash>
#include <QRectF>
#include <QStaticText>
#include <optional>

class QPainter;

namespace ostrel::picture {

// The diagram's face at a size in the painter's units, bold or not: the first CJK face the system has.
QFont diagram_font(const QPainter& painter, double size, bool bold = false);

// Texts laid out once and kept for the frames after, until the drawing changes: a screen's frame draws a thousand
// train numbers, and laying each out again took most of a frame.
class TextCache {
public:
    const QStaticText& at(const diagram::DrawnText& text, const QFont& font);
    void clear() { texts_.clear(); }

private:
    QHash<QString, QStaticText> texts_; // by size, weight and text
};

struct PaintOptions {
    std::optional<std::size_t> highlighted; // a train of the diagram, drawn wider and last
    QRectF visible;                         // in the drawing's units; empty: all of it
    TextCache* texts = nullptr;             // for a painter with no transform but a shift: the window's
};

// Paints the drawing in its own units: the painter's transform places and scales it.
void paint_diagram(QPainter& painter, const diagram::DiagramDrawing& drawing, const PaintOptions& options = {});

// Texts alone, as the drawing has them: the station names and hours a zoomed view keeps in sight.
void paint_texts(QPainter& painter, const std::vector<diagram::DrawnText>& texts, TextCache* cache = nullptr);

} // namespace ostrel::picture
