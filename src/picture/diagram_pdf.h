// SPDX-License-Identifier: MIT
#pragma once

#include "diagram/diagram_drawing.h"

#include <QByteArray>

namespace ostrel::picture {

// The drawing as a PDF of one A3 landscape page, in vectors, its fonts embedded; empty when it cannot be made.
// Needs a QGuiApplication, for the fonts.
QByteArray diagram_pdf(const diagram::DiagramDrawing& drawing);

} // namespace ostrel::picture
