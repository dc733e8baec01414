// SPDX-License-Identifier: MIT
#include "window/message_box.h"
#include "window/qt_translation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace ostrel;

namespace {

// Checks that Qt's own button and menu words are Chinese once install_qt_translation has run,
// while the title and text handed to a message box come through unchanged. show_real_box opens a
// modal box, and a timer callback copies its words into a ShownBox before rejecting it. The test
// compares those copies, then reads a line edit's context menu.
struct ShownBox {
    QString title, text;
    QStringList buttons;
};

// Shows a real box through the window's seam and reads it while it waits for the user, then cancels it.
ShownBox show_real_box(BoxKind kind, bool* answer)
{
    ShownBox shown;
    // Queued before show, because show blocks until the box closes. The callback runs inside the
    // box's own event loop, so the local it captures by reference is still alive.
    QTimer::singleShot(0, qApp, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown.title = box->windowTitle();
        shown.text = box->text();
        for (QAbstractButton* button : box->buttons())
            shown.buttons.append(button->text());
        box->reject();
    });
    *answer = message_box::show(nullptr, kind, QStringLiteral("退出程序"), QStringLiteral("确定要退出程序吗？"));
    return shown;
}

} // namespace

TEST(QtTranslation, QtsOwnWordsAreChineseAndTheBoxesKeepTheirTexts)
{
    ASSERT_TRUE(install_qt_translation());

    // Starts as true, so the false below must have been written by the cancelled box.
    bool answer = true;
    ShownBox question = show_real_box(BoxKind::Question, &answer);
    EXPECT_FALSE(answer);
    EXPECT_EQ(question.title, QStringLiteral("退出程序"));
    EXPECT_EQ(question.text, QStringLiteral("确定要退出程序吗？"));
    // Button order depends on the platform style, so both lists are sorted before comparing.
    question.buttons.sort();
    QStringList expected = {QStringLiteral("确定"), QStringLiteral("取消")};
    expected.sort();
    EXPECT_EQ(question.buttons, expected);

    const ShownBox information = show_real_box(BoxKind::Information, &answer);
    EXPECT_EQ(information.buttons, QStringList{QStringLiteral("确定")});

    // The entry's right-click menu.
    QLineEdit entry;
    entry.setText(QStringLiteral("北京"));
    std::unique_ptr<QMenu> menu(entry.createStandardContextMenu());
    QStringList items;
    for (const QAction* action : menu->actions())
        items.append(action->text().section(u'\t', 0, 0)); // the shortcut follows a tab
    EXPECT_TRUE(items.contains(QStringLiteral("复制(&C)"))) << items.join(u'|').toStdString();
    EXPECT_FALSE(items.contains(QStringLiteral("&Copy")));
}
