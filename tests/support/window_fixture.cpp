// SPDX-License-Identifier: MIT
#include "support/window_fixture.h"

#include <QTest>
#include <gtest/gtest.h>

namespace ostrel::testing {

// Sets up the window with a shown root widget and reads its list back as text, with row and column
// both built on rows.
WindowFixture::WindowFixture(const QString& source_url)
    : root(std::make_unique<QWidget>()), window(std::make_unique<Ostrel>(root.get(), source_url))
{
    window->hook_close_box();
    root->show();
}

WindowFixture::~WindowFixture()
{
    // The window was given a pointer to root, so it goes while root still exists.
    window.reset();
    root.reset();
}

QStringList WindowFixture::row(int index) const
{
    const QList<QStringList> all = rows();
    return index >= 0 && index < all.size() ? all[index] : QStringList();
}

QList<QStringList> WindowFixture::rows() const
{
    return window->tree->rows_in_order();
}

QStringList WindowFixture::column(int index) const
{
    QStringList texts;
    for (const QStringList& row : rows())
        texts.append(row[index]);
    return texts;
}

ActiveWindowFixture::ActiveWindowFixture(const std::vector<TrainRecord>& records)
{
    root->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(root.get()));
    window->display_schedule_data(records);
}

} // namespace ostrel::testing
