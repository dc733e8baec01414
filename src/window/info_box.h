// SPDX-License-Identifier: MIT
#pragma once

#include <QPlainTextEdit>

namespace ostrel {

// The information box asks for room for a given number of characters and lines, like a classic text widget.
class InfoBox : public QPlainTextEdit {
    Q_OBJECT
public:
    InfoBox(int columns, int lines, QWidget* parent = nullptr);
    QSize sizeHint() const override;

private:
    int columns_;
    int lines_;
};

} // namespace ostrel
