// SPDX-License-Identifier: MIT
#include "window/link_label.h"

#include "window/readable_colors.h"

#include <QMouseEvent>

namespace ostrel {

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    update_colour();
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A theme switch arrives here, and so does the change made by update_colour() itself.
    if (event->type() == QEvent::PaletteChange)
        update_colour();
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    // Other buttons keep QLabel's handling; the left one emits on the press, without waiting for
    // the release.
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    emit clicked();
}

void LinkLabel::update_colour()
{
    // Blue as a link is, light enough to read on a dark theme's window.
    QPalette shown = palette();
    const QColor blue = readable_link_blue(shown);
    // setPalette() below leads back here through changeEvent(), and this return ends the round.
    // The colour must also be set on the label's own palette, not merely match an inherited one.
    if (shown.color(QPalette::WindowText) == blue && shown.isBrushSet(QPalette::Active, QPalette::WindowText))
        return;
    shown.setColor(QPalette::WindowText, blue);
    setPalette(shown);
}

} // namespace ostrel
