// SPDX-License-Identifier: MIT
#include "support/window_fixture.h"

namespace ostrel::testing {

WindowFixture::WindowFixture(const QString& source_url)
    : root(std::make_unique<QWidget>()), window(std::make_unique<Ostrel>(root.get(), source_url))
{
    window->hook_close_box();
    root->show();
}

WindowFixture::~WindowFixture()
{
    window.reset();
    root.reset();
}

QStringList WindowFixture::row(int index) const
{
    QStringList texts;
    const QTreeWidgetItem* item = window->tree->topLevelItem(index);
    for (int c = 0; item && c < window->tree->columnCount(); ++c)
        texts.append(item->text(c));
    return texts;
}

QList<QStringList> WindowFixture::rows() const
{
    QList<QStringList> all;
    for (int i = 0; i < window->tree->topLevelItemCount(); ++i)
        all.append(row(i));
    return all;
}

QStringList WindowFixture::column(int index) const
{
    QStringList texts;
    for (int i = 0; i < window->tree->topLevelItemCount(); ++i)
        texts.append(window->tree->topLevelItem(i)->text(index));
    return texts;
}

} // namespace ostrel::testing
