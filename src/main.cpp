#include "window/ostrel.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget root;
    ostrel::Ostrel window(&root);
    root.show();
    return app.exec();
}
