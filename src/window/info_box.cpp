// SPDX-License-Identifier: MIT
#include "window/info_box.h"

#include <QTextDocument>

namespace ostrel {

InfoBox::InfoBox(int columns, int lines, QWidget* parent) : QPlainTextEdit(parent), columns_(columns), lines_(lines) {}

QSize InfoBox::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int margin = static_cast<int>(2 * document()->documentMargin()) + 2 * frameWidth();
    return QSize(columns_ * metrics.horizontalAdvance(QLatin1Char('0')) + margin,
                 lines_ * metrics.lineSpacing() + margin);
}

} // namespace ostrel
