// SPDX-License-Identifier: MIT
#pragma once

#include "diagram/diagram_drawing.h"

#include <QByteArray>
#include <optional>

namespace ostrel::diagram {

// A drawing as bytes and back, for the PDF's painter in a process of its own. Nothing back from bytes that are not
// a whole drawing.
QByteArray drawing_bytes(const DiagramDrawing& drawing);
std::optional<DiagramDrawing> drawing_from_bytes(const QByteArray& bytes);

} // namespace ostrel::diagram
