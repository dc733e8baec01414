// SPDX-License-Identifier: MIT
#include "window/diagram_filters.h"

#include "diagram/diagram_drawing.h"
#include "model/qt_text.h"
#include "profile/profile_colours.h"
#include "window/chart_painting.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>

namespace ostrel {

// Check boxes for the two directions and each train class, read together as one visibility flag
// per train. The boxes hold the only filter state: toggling one emits changed, and shown reads
// them afresh on every call. The class icons double as a legend, painted once the boxes exist and
// again when the palette changes.
DiagramFilters::DiagramFilters(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const auto add = [&](const QString& text, const QString& name) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(name);
        box->setChecked(true);
        row->addWidget(box);
        // Connected after setChecked, so the initial tick does not emit changed.
        connect(box, &QCheckBox::toggled, this, &DiagramFilters::changed);
        return box;
    };
    down = add(QStringLiteral("下行"), QStringLiteral("diagram_down"));
    up = add(QStringLiteral("上行"), QStringLiteral("diagram_up"));
    row->addSpacing(12);
    for (std::size_t i = 0; i < kTrainClassCount; ++i)
        classes[i] =
            add(qt_text(train_class_name(static_cast<TrainClass>(i))), QStringLiteral("diagram_class_%1").arg(i));
    row->addStretch(1);
    paint_swatches();
}

std::vector<bool> DiagramFilters::shown(const diagram::Diagram& diagram) const
{
    std::vector<bool> shown;
    shown.reserve(diagram.trains.size());
    for (const diagram::DiagramTrain& train : diagram.trains) {
        // A direction that is not Down counts as up, so each train answers to one of the two
        // boxes.
        const bool direction = train.direction == diagram::Direction::Down ? down->isChecked() : up->isChecked();
        // The class value is the same index the constructor cast from, so it must stay below
        // kTrainClassCount.
        shown.push_back(direction && classes[static_cast<std::size_t>(train.train_class)]->isChecked());
    }
    return shown;
}

void DiagramFilters::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        paint_swatches();
    QWidget::changeEvent(event);
}

// Each class's toggle carries its colour in the diagram, as the legend.
void DiagramFilters::paint_swatches()
{
    // Whole-number arithmetic: a font height of 18 gives a side of 12 and a swatch 24 by 12.
    const int side = fontMetrics().height() * 2 / 3;
    for (std::size_t i = 0; i < kTrainClassCount; ++i) {
        QPixmap swatch(side * 2, side);
        swatch.fill(Qt::transparent);
        QPainter painter(&swatch);
        painter.setRenderHint(QPainter::Antialiasing);
        // The legend shows each class as the diagram draws its lines.
        const QRgb shown = diagram::readable_colour(
            chart_painting::series_colour(kClassColours[i], palette()).rgb() & 0xFFFFFF,
            palette().color(QPalette::Base).rgb() & 0xFFFFFF, palette().color(QPalette::Text).rgb() & 0xFFFFFF);
        painter.setPen(QPen(QColor::fromRgb(shown), 2.5));
        painter.drawLine(QPointF(1, side / 2.0), QPointF(side * 2 - 1, side / 2.0));
        // The painter has to let go of the pixmap before the icon takes a copy of it.
        painter.end();
        classes[i]->setIcon(QIcon(swatch));
        classes[i]->setIconSize(swatch.size());
    }
}

} // namespace ostrel
