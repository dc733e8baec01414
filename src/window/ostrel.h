#pragma once

#include <QObject>

class QWidget;

namespace ostrel {

class Ostrel : public QObject {
    Q_OBJECT
public:
    explicit Ostrel(QWidget* root);
};

} // namespace ostrel
