// SPDX-License-Identifier: MIT
#include "picture/diagram_painter.h"

#include "diagram/diagram_svg.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QStringList>
#include <map>

namespace ostrel::picture {

namespace {

using diagram::Anchor;
using diagram::DiagramDrawing;
using diagram::DrawnText;
using diagram::DrawnTrain;

// This overload of fromRgb ignores the top byte, so a colour comes out opaque whatever its alpha
// bits hold.
QColor rgb(std::uint32_t colour)
{
    return QColor::fromRgb(QRgb(colour));
}

// Fonts and their metrics made once per size in a paint, not once per text.
class FontCache {
public:
    // Keeps a reference, so the painter must outlive the cache; fonts and metrics fit that
    // painter's device only.
    explicit FontCache(QPainter& painter) : painter_(painter) {}

    // The reference stays valid while later sizes are added, because a std::map never moves its
    // nodes.
    const std::pair<QFont, QFontMetricsF>& at(double size, bool bold)
    {
        const auto key = std::make_pair(size, bold);
        auto found = fonts_.find(key);
        if (found == fonts_.end()) {
            QFont font = diagram_font(painter_, size, bold);
            found = fonts_.emplace(key, std::make_pair(font, QFontMetricsF(font, painter_.device()))).first;
        }
        return found->second;
    }

private:
    QPainter& painter_;
    std::map<std::pair<double, bool>, std::pair<QFont, QFontMetricsF>> fonts_;
};

// Turns the anchor point into the text's left edge: at x 100 with width 40, Start gives 100,
// Middle 80 and End 60.
double anchored_x(const DrawnText& text, double width)
{
    switch (text.anchor) {
    case Anchor::Start:
        return text.at.x();
    case Anchor::Middle:
        return text.at.x() - width / 2;
    case Anchor::End:
        break;
    }
    return text.at.x() - width;
}

void draw_text(QPainter& painter, FontCache& fonts, TextCache* cache, const DrawnText& text)
{
    const auto& [font, metrics] = fonts.at(text.size, text.bold);
    painter.setFont(font);
    painter.setPen(rgb(text.colour));
    if (cache) {
        // A static text stands by its top left, not its baseline.
        const QStaticText& laid = cache->at(text, font);
        // Taking the ascent off the baseline gives the top: baseline 50 with ascent 12 puts the
        // text's top at 38.
        painter.drawStaticText(QPointF(anchored_x(text, laid.size().width()), text.at.y() - metrics.ascent()), laid);
        return;
    }
    // Text anchored at its start needs no width, so the measuring is skipped.
    const double width = text.anchor == Anchor::Start ? 0 : metrics.horizontalAdvance(text.text);
    painter.drawText(QPointF(anchored_x(text, width), text.at.y()), text.text);
}

// Covers the paths only, not the labels. Each point becomes a tiny rectangle because uniting with
// a null QRectF leaves the box unchanged, which would lose the point.
QRectF bounds(const DrawnTrain& train)
{
    QRectF box;
    for (const std::vector<QPointF>& path : train.paths) {
        for (const QPointF& point : path)
            box |= QRectF(point, QSizeF(0.01, 0.01));
    }
    return box;
}

void draw_paths(QPainter& painter, const DrawnTrain& train, const QPen& pen)
{
    painter.setPen(pen);
    for (const std::vector<QPointF>& path : train.paths)
        painter.drawPolyline(path.data(), static_cast<int>(path.size()));
}

void draw_train(QPainter& painter, FontCache& fonts, const DrawnTrain& train, double width, const PaintOptions& options)
{
    // Labels stand beside the line's ends, so a train just out of sight may still show one.
    if (!options.visible.isEmpty() && !bounds(train).adjusted(-60, -20, 60, 20).intersects(options.visible))
        return;
    draw_paths(painter, train, QPen(rgb(train.colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const DrawnText& label : train.labels)
        draw_text(painter, fonts, options.texts, label);
}

} // namespace

// The font is not part of the key, so it must be the one for the text's size and weight. The
// reference holds only until the next insertion or clear, as QHash may move its values; draw_text
// uses it at once.
const QStaticText& TextCache::at(const DrawnText& text, const QFont& font)
{
    // The letter parts the size's digits from the text's: size 9 bold with text 12 gives 9b12.
    const QString key = QString::number(text.size) + (text.bold ? u'b' : u'r') + text.text;
    auto found = texts_.find(key);
    if (found == texts_.end()) {
        QStaticText laid(text.text);
        // The default format guesses, and could read a text with tags as rich text.
        laid.setTextFormat(Qt::PlainText);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        // Laying out with this font now makes size() right when draw_text asks for the width. A
        // painter that scales would force a new layout at drawing.
        laid.prepare(QTransform(), font);
        found = texts_.insert(key, laid);
    }
    return *found;
}

QFont diagram_font(const QPainter& painter, double size, bool bold)
{
    QFont font;
    QStringList families;
    for (const char* family : diagram::kDiagramFonts)
        families.append(QLatin1String(family));
    // The application's default family comes last, as the fallback when none of the listed faces
    // is present.
    families.append(font.family());
    font.setFamilies(families);
    // Sizes are in the painter's units, which its transform may scale: on a PDF's fine dots a size well under a
    // point is right.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // A unit is one device dot before the transform: size 16 is 12 points at 96 dpi and 0.96 at
    // 1200. The floor keeps the size above zero, which Qt refuses.
    font.setPointSizeF(std::max(0.01, size * 72.0 / dpi));
    font.setBold(bold);
    return font;
}

// Later steps cover earlier ones: background, grid, texts, trains, then the highlighted train.
void paint_diagram(QPainter& painter, const DiagramDrawing& drawing, const PaintOptions& options)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), drawing.size), rgb(drawing.background));
    // The grid runs straight across and down: crisp without antialiasing, and four times quicker.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const diagram::DrawnLine& line : drawing.grid) {
        painter.setPen(QPen(rgb(line.colour), line.width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(line.from, line.to);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    FontCache fonts(painter);
    for (const DrawnText& text : drawing.texts)
        draw_text(painter, fonts, options.texts, text);
    const DrawnTrain* highlighted = nullptr;
    for (const DrawnTrain& train : drawing.trains) {
        // An empty optional equals no index, so without a highlight every train goes to
        // draw_train.
        if (options.highlighted == train.train)
            highlighted = &train;
        else
            draw_train(painter, fonts, train, drawing.train_width, options);
    }
    if (highlighted) {
        // A halo of the background keeps the chosen train apart from those it crosses.
        const double width = drawing.train_width * 3;
        // The halo is 4 units wider than the line, so 2 show on each side: a train width of 1.5
        // gives a line of 4.5 over a halo of 8.5. This train is drawn without the visibility test.
        draw_paths(painter, *highlighted,
                   QPen(rgb(drawing.background), width + 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        draw_paths(painter, *highlighted,
                   QPen(rgb(highlighted->colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Labels are copied because the drawing is const and only the weight changes; bold text
        // has its own entries in both caches.
        for (DrawnText label : highlighted->labels) {
            label.bold = true;
            draw_text(painter, fonts, options.texts, label);
        }
    }
    painter.restore();
}

// Fonts are made anew for each call, while laid-out texts last between calls when a cache is
// given.
void paint_texts(QPainter& painter, const std::vector<DrawnText>& texts, TextCache* cache)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    FontCache fonts(painter);
    for (const DrawnText& text : texts)
        draw_text(painter, fonts, cache, text);
    painter.restore();
}

} // namespace ostrel::picture
