// SPDX-License-Identifier: MIT
#include "diagram/diagram_svg.h"

#include <QStringList>
#include <QXmlStreamWriter>

namespace ostrel::diagram {

namespace {

// Serialises a finished drawing to SVG through one QXmlStreamWriter, which the write_ helpers
// receive and append to, so the order of calls is the order of elements and with it the painting
// order. diagram_svg opens the root, lays the background, then the grid group, the loose texts and
// the train group, so trains cover texts and grid lines. Coordinates stay in the drawing's own
// units throughout; only the root's width and height are scaled. Numbers are formatted with a
// point whatever the locale, as SVG requires.
QString number(double value)
{
    return QString::number(value, 'f', 2);
}

QString colour(std::uint32_t rgb)
{
    // The mask drops bits above the red byte, and zero padding to six digits keeps dark colours
    // valid: 0x0000FF gives #0000ff, not #ff.
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QChar(u'0'));
}

QString font_families()
{
    QStringList families;
    for (const char* family : kDiagramFonts)
        families.append(QStringLiteral("'%1'").arg(QLatin1String(family)));
    // Left unquoted, unlike the names before it: in quotes it would be a font of that name instead
    // of the generic fallback.
    families.append(QStringLiteral("sans-serif"));
    return families.join(u',');
}

QString anchor_name(Anchor anchor)
{
    switch (anchor) {
    case Anchor::Start:
        return QStringLiteral("start");
    case Anchor::Middle:
        return QStringLiteral("middle");
    case Anchor::End:
        break;
    }
    return QStringLiteral("end");
}

void write_line(QXmlStreamWriter& xml, const DrawnLine& line)
{
    // An empty element closes itself at the next write, so its attributes must follow at once and
    // no writeEndElement may be called for it.
    xml.writeEmptyElement(QStringLiteral("line"));
    xml.writeAttribute(QStringLiteral("x1"), number(line.from.x()));
    xml.writeAttribute(QStringLiteral("y1"), number(line.from.y()));
    xml.writeAttribute(QStringLiteral("x2"), number(line.to.x()));
    xml.writeAttribute(QStringLiteral("y2"), number(line.to.y()));
    xml.writeAttribute(QStringLiteral("stroke"), colour(line.colour));
    xml.writeAttribute(QStringLiteral("stroke-width"), number(line.width));
}

void write_text(QXmlStreamWriter& xml, const DrawnText& text)
{
    xml.writeStartElement(QStringLiteral("text"));
    xml.writeAttribute(QStringLiteral("x"), number(text.at.x()));
    xml.writeAttribute(QStringLiteral("y"), number(text.at.y()));
    xml.writeAttribute(QStringLiteral("font-size"), number(text.size));
    // Start is SVG's default anchor, so the attribute is written only for the other two.
    if (text.anchor != Anchor::Start)
        xml.writeAttribute(QStringLiteral("text-anchor"), anchor_name(text.anchor));
    if (text.bold)
        xml.writeAttribute(QStringLiteral("font-weight"), QStringLiteral("bold"));
    xml.writeAttribute(QStringLiteral("fill"), colour(text.colour));
    // Escapes characters such as < and &, so station names and numbers cannot break the markup.
    xml.writeCharacters(text.text);
    xml.writeEndElement();
}

void write_train(QXmlStreamWriter& xml, const DrawnTrain& train, double width)
{
    // One group per train, named by its numbers, so a reader (or a person in the browser's inspector) finds it.
    xml.writeStartElement(QStringLiteral("g"));
    xml.writeAttribute(QStringLiteral("class"), QStringLiteral("train"));
    xml.writeAttribute(QStringLiteral("data-train"), train.numbers);
    // One polyline per path keeps separate pieces of a train unconnected.
    for (const std::vector<QPointF>& path : train.paths) {
        QStringList points;
        for (const QPointF& point : path)
            points.append(number(point.x()) + u',' + number(point.y()));
        xml.writeEmptyElement(QStringLiteral("polyline"));
        xml.writeAttribute(QStringLiteral("points"), points.join(u' '));
        // SVG fills a polyline black by default, which would paint the area between the path and
        // its chord.
        xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
        xml.writeAttribute(QStringLiteral("stroke"), colour(train.colour));
        xml.writeAttribute(QStringLiteral("stroke-width"), number(width));
        xml.writeAttribute(QStringLiteral("stroke-linejoin"), QStringLiteral("round"));
    }
    for (const DrawnText& label : train.labels)
        write_text(xml, label);
    xml.writeEndElement();
}

} // namespace

QByteArray diagram_svg(const DiagramDrawing& drawing, double millimetres_per_unit)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("svg"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    const double width = drawing.size.width();
    const double height = drawing.size.height();
    const QString unit = millimetres_per_unit > 0 ? QStringLiteral("mm") : QString();
    // Zero or a negative value means pixels at scale 1. With 0.25, a drawing 800 units wide gets
    // width 200.00mm while the viewBox keeps 800.00, so the viewer does the scaling and no
    // coordinate changes.
    const double scale = millimetres_per_unit > 0 ? millimetres_per_unit : 1.0;
    xml.writeAttribute(QStringLiteral("width"), number(width * scale) + unit);
    xml.writeAttribute(QStringLiteral("height"), number(height * scale) + unit);
    xml.writeAttribute(QStringLiteral("viewBox"), QStringLiteral("0 0 %1 %2").arg(number(width), number(height)));
    xml.writeAttribute(QStringLiteral("font-family"), font_families());
    xml.writeEmptyElement(QStringLiteral("rect"));
    xml.writeAttribute(QStringLiteral("width"), number(width));
    xml.writeAttribute(QStringLiteral("height"), number(height));
    xml.writeAttribute(QStringLiteral("fill"), colour(drawing.background));
    xml.writeStartElement(QStringLiteral("g"));
    xml.writeAttribute(QStringLiteral("class"), QStringLiteral("grid"));
    for (const DrawnLine& line : drawing.grid)
        write_line(xml, line);
    xml.writeEndElement();
    for (const DrawnText& text : drawing.texts)
        write_text(xml, text);
    xml.writeStartElement(QStringLiteral("g"));
    xml.writeAttribute(QStringLiteral("class"), QStringLiteral("trains"));
    for (const DrawnTrain& train : drawing.trains)
        write_train(xml, train, drawing.train_width);
    xml.writeEndElement();
    // Closes the svg root; the call before it closed the trains group.
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

} // namespace ostrel::diagram
