#include "window/application_identity.h"
#include "window/ostrel.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ostrel::set_application_identity();

    QWidget root;
    ostrel::Ostrel window(&root);
    window.hook_close_box();
    root.show();
    return app.exec();
}
