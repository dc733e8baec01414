// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

namespace ostrel {

class FindBar;
class TrainList;

// The table's own commands, in its right-click menu and on their usual keys: 查找… opens the find bar under the
// table from anywhere in the window; 复制 and 全选 work in the table only, where the entry and the information box
// keep their own.
class TableActions : public QObject {
    Q_OBJECT
public:
    // Puts the find bar directly under the table, in the table's own cell, so the grid stays as it is; hidden until
    // opened.
    explicit TableActions(TrainList& list);

    // Puts the selected shown rows, heading row first, on the clipboard as plain text and as an HTML table.
    void copy_selected_rows();
    // Narrows the table to the rows the find bar lets through, or shows every row again.
    void apply_filter();
    // A new list is shown whole: the bar closes and forgets its query. False when there was nothing to close.
    bool close_find_bar();

    FindBar* find_bar = nullptr;

signals:
    // The rows shown may have changed.
    void filtered();

private:
    TrainList& list_;
};

} // namespace ostrel
