// SPDX-License-Identifier: MIT
#include "support/dark_palette.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace ostrel::testing {

// Supplies a fixed dark palette and saves pictures of a widget as it stands and under that
// palette. The order matters: the dark palette is set on the whole application and stays set after
// the return, so the first picture must be taken before it, and widgets shown later in the same
// process start out dark.
QPalette dark_palette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    palette.setColor(QPalette::WindowText, QColor(0xE6, 0xE6, 0xE6));
    palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    palette.setColor(QPalette::Text, QColor(0xE6, 0xE6, 0xE6));
    palette.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
    palette.setColor(QPalette::ButtonText, QColor(0xE6, 0xE6, 0xE6));
    palette.setColor(QPalette::Mid, QColor(0x55, 0x55, 0x55));
    palette.setColor(QPalette::Highlight, QColor(0x3D, 0x7A, 0xC4));
    palette.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
    return palette;
}

bool save_light_and_dark(QWidget& widget, const char* light, const char* dark)
{
    // Time for the window to lay out and paint before each picture.
    QTest::qWait(300);
    if (!widget.grab().save(QString::fromLocal8Bit(light)))
        return false;
    // A null dark counts as success and leaves the application's palette untouched.
    if (!dark)
        return true;
    QApplication::setPalette(dark_palette());
    QTest::qWait(300);
    return widget.grab().save(QString::fromLocal8Bit(dark));
}

} // namespace ostrel::testing
