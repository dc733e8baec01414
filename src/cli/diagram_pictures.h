// SPDX-License-Identifier: MIT
#pragma once

#include "diagram/diagram.h"

#include <QString>

namespace ostrel::cli {

// Writes the diagram as a PDF (A3 landscape, vector, fonts embedded) and an SVG of the same drawing; false with
// the reason in `error` when either cannot be written.
bool write_diagram_pictures(const diagram::Diagram& diagram, const QString& pdf_path, const QString& svg_path,
                            QString& error);

} // namespace ostrel::cli
