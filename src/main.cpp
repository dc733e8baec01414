// SPDX-License-Identifier: MIT
#include "export/file_size_signal.h"
#include "window/application_identity.h"
#include "window/ostrel.h"
#include "window/qt_translation.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    ostrel::ignore_file_size_signal();
    QApplication app(argc, argv);
    ostrel::set_application_identity();
    ostrel::install_qt_translation();

    QWidget root;
    ostrel::Ostrel window(&root);
    window.hook_close_box();
    root.show();
    return app.exec();
}
