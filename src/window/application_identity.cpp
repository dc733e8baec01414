// SPDX-License-Identifier: MIT
#include "window/application_identity.h"

#include <QApplication>
#include <QIcon>

namespace ostrel {

void set_application_identity()
{
    QIcon icon(QStringLiteral(":/icons/ostrel.svg"));
    // Qt for Windows ships without its SVG module; a rendering of the same drawing serves there.
    if (icon.isNull())
        icon = QIcon(QStringLiteral(":/icons/ostrel-256.png"));
    QApplication::setWindowIcon(icon);
    // Lets Wayland desktops match the window to its installed .desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("ostrel"));
}

} // namespace ostrel
