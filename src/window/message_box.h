// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace ostrel {

// Every box the window shows goes through here, so tests can see each one without a modal loop.
enum class BoxKind { Information, Error, Question };

struct Box {
    BoxKind kind;
    QString title;
    QString text;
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

// Replaces the real boxes (tests); an empty handler restores them.
using Handler = std::function<bool(const Box&)>;
void set_handler(Handler handler);

} // namespace message_box
} // namespace ostrel
