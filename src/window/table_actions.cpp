// SPDX-License-Identifier: MIT
#include "window/table_actions.h"

#include "model/qt_text.h"
#include "model/train_record.h"
#include "window/find_bar.h"
#include "window/row_clipboard.h"
#include "window/train_list.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>

namespace ostrel {

// Gives a train list its find, copy and select-all commands and ties a find bar to its row filter.
// Each change in the bar runs apply_filter, which hands the list a test or an empty one and then
// emits filtered. The list must already sit in a parent with a QVBoxLayout, because the
// constructor adds the bar to that layout.
TableActions::TableActions(TrainList& list) : QObject(&list), list_(list)
{
    find_bar = new FindBar(&list, list.parentWidget());
    static_cast<QVBoxLayout*>(list.parentWidget()->layout())->addWidget(find_bar);
    connect(find_bar, &FindBar::changed, this, &TableActions::apply_filter);

    // With this policy the actions added to the list form its right-click menu, so each one serves
    // both menu and shortcut.
    list.setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto add = [&list](const QString& text, QKeySequence::StandardKey key, Qt::ShortcutContext context) {
        auto* action = new QAction(text, &list);
        action->setShortcut(key);
        action->setShortcutContext(context);
        list.addAction(action);
        return action;
    };
    connect(add(QStringLiteral("查找…"), QKeySequence::Find, Qt::WindowShortcut), &QAction::triggered, find_bar,
            &FindBar::open);
    connect(add(QStringLiteral("复制"), QKeySequence::Copy, Qt::WidgetShortcut), &QAction::triggered, this,
            &TableActions::copy_selected_rows);
    connect(add(QStringLiteral("全选"), QKeySequence::SelectAll, Qt::WidgetShortcut), &QAction::triggered, &list,
            &TrainList::select_shown_rows);
}

void TableActions::copy_selected_rows()
{
    QList<QStringList> rows = list_.selected_rows();
    // With nothing selected the clipboard keeps what it held, instead of receiving a lone heading
    // row.
    if (rows.isEmpty())
        return;
    rows.prepend(qt_texts(record_columns));
    QGuiApplication::clipboard()->setMimeData(rows_mime_data(rows));
}

void TableActions::apply_filter()
{
    // Rows are left out of the view, never out of the list: sorting and the export still see every row.
    if (find_bar->filtering())
        list_.filter_rows([bar = find_bar](const QStringList& cells) { return bar->matches(cells); });
    else
        list_.filter_rows({});
    emit filtered();
}

bool TableActions::close_find_bar()
{
    // Both are checked so that a bar which is hidden but still filters gets closed too.
    if (!find_bar->isVisible() && !find_bar->filtering())
        return false;
    find_bar->close_bar();
    return true;
}

} // namespace ostrel
