#include "window/application_identity.h"

#include <QApplication>
#include <QIcon>

namespace ostrel {

void set_application_identity()
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/ostrel.svg")));
    // Lets Wayland desktops match the window to its installed .desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("ostrel"));
}

} // namespace ostrel
