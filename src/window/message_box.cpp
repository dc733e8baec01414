// SPDX-License-Identifier: MIT
#include "window/message_box.h"

#include <QMessageBox>
#include <QPushButton>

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
        return handler(Box{kind, title, text}) != 0;
    switch (kind) {
    case BoxKind::Information:
        QMessageBox::information(parent, title, text);
        return true;
    case BoxKind::Error:
        QMessageBox::critical(parent, title, text);
        return true;
    case BoxKind::Question:
        return QMessageBox::question(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    case BoxKind::Offer:
        return offer(parent, title, text, {}) >= 0;
    }
    return false;
}

int offer(QWidget* parent, const QString& title, const QString& text, const QStringList& choices)
{
    if (const Handler& handler = current_handler())
        return handler(Box{BoxKind::Offer, title, text, choices});
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons.append(static_cast<QAbstractButton*>(box.addButton(choice, QMessageBox::ActionRole)));
    box.addButton(QStringLiteral("关闭"), QMessageBox::RejectRole);
    box.exec();
    return static_cast<int>(buttons.indexOf(box.clickedButton()));
}

void set_handler(Handler handler)
{
    current_handler() = std::move(handler);
}

} // namespace ostrel::message_box
