// SPDX-License-Identifier: MIT
#include "picture/diagram_pdf.h"

#include "picture/diagram_painter.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace ostrel::picture {

QByteArray diagram_pdf(const diagram::DiagramDrawing& drawing)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        // Text stays text, so the fonts go in as subsets; lines stay lines.
        writer.setTitle(drawing.title);
        writer.setCreator(QStringLiteral("Ostrel"));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        // The device's own units are fine dots: the page's points are scaled onto them, not rounded.
        const double scale = std::min(writer.width() / drawing.size.width(), writer.height() / drawing.size.height());
        painter.scale(scale, scale);
        paint_diagram(painter, drawing);
        if (!painter.end())
            return {};
    }
    return buffer.data();
}

} // namespace ostrel::picture
