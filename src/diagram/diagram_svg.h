// SPDX-License-Identifier: MIT
#pragma once

#include "diagram/diagram_drawing.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace ostrel::diagram {

// The fonts both the SVG and the painters ask for, first found first. A Latin face before the CJK ones: through a
// CJK face, train numbers get alternate glyphs that a PDF's text cannot be searched or copied by.
inline constexpr const char* kDiagramFonts[] = {"DejaVu Sans",
                                                "Segoe UI",
                                                "Arial",
                                                "Noto Sans CJK SC",
                                                "Source Han Sans SC",
                                                "Microsoft YaHei",
                                                "PingFang SC",
                                                "WenQuanYi Micro Hei",
                                                "SimHei"};

// The drawing as an SVG document that browsers open: its own lines, polylines and texts, in the drawing's units,
// sized in millimetres when `millimetres_per_unit` is given (a page), else in pixels.
QByteArray diagram_svg(const DiagramDrawing& drawing, double millimetres_per_unit = 0);

} // namespace ostrel::diagram
