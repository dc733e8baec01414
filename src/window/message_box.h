// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace ostrel {

// Every box the window shows goes through here, so tests can see each one without a modal loop.
// An offer is an information box with a button for each of a few ways on, besides 关闭.
enum class BoxKind { Information, Error, Question, Offer };

struct Box {
    BoxKind kind;
    QString title;
    QString text;
    QStringList choices = {}; // an offer's buttons, in order
};

namespace message_box {

// Shows the box; for a question, answers whether OK was chosen.
bool show(QWidget* parent, BoxKind kind, const QString& title, const QString& text);

inline void information(QWidget* parent, const QString& title, const QString& text)
{
    show(parent, BoxKind::Information, title, text);
}
inline void error(QWidget* parent, const QString& title, const QString& text)
{
    show(parent, BoxKind::Error, title, text);
}
inline bool question(QWidget* parent, const QString& title, const QString& text)
{
    return show(parent, BoxKind::Question, title, text);
}

// Gives the index of the choice taken, or -1 when the box was closed without one.
int offer(QWidget* parent, const QString& title, const QString& text, const QStringList& choices);

// Replaces the real boxes (tests); an empty handler restores them. It answers a question with 1 for OK, 0 for
// Cancel, and an offer with the index of its choice or -1.
using Handler = std::function<int(const Box&)>;
void set_handler(Handler handler);

} // namespace message_box
} // namespace ostrel
