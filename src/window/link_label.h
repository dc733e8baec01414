// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

namespace ostrel {

// A label that reads as a link: underlined, a pointing hand over it, blue on whatever window the theme gives.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, QWidget* parent);

signals:
    // A press of the left button.
    void clicked();

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void update_colour();
};

} // namespace ostrel
