#include "window/ostrel.h"

#include <QWidget>

namespace ostrel {

Ostrel::Ostrel(QWidget* root) : QObject(root) {}

} // namespace ostrel
