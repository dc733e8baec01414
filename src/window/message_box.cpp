// SPDX-License-Identifier: MIT
#include "window/message_box.h"

#include <QMessageBox>

namespace ostrel::message_box {

namespace {

Handler& current_handler()
{
    static Handler handler;
    return handler;
}

} // namespace

bool show(QWidget* parent, BoxKind kind, const QString& title, const QString& text)
{
    if (const Handler& handler = current_handler())
        return handler(Box{kind, title, text});
    switch (kind) {
    case BoxKind::Information:
        QMessageBox::information(parent, title, text);
        return true;
    case BoxKind::Error:
        QMessageBox::critical(parent, title, text);
        return true;
    case BoxKind::Question:
        return QMessageBox::question(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    }
    return false;
}

void set_handler(Handler handler)
{
    current_handler() = std::move(handler);
}

} // namespace ostrel::message_box
