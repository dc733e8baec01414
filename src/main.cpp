#include "window/ostrel.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/ostrel.svg")));
    // Lets Wayland desktops match the window to its installed .desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("ostrel"));

    QWidget root;
    ostrel::Ostrel window(&root);
    window.hook_close_box();
    root.show();
    return app.exec();
}
