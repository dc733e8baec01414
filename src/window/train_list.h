// SPDX-License-Identifier: MIT
#pragma once

#include "duplicates/duplicate_report.h"
#include "model/train_record.h"

#include <QList>
#include <QStringList>
#include <QTreeView>
#include <array>
#include <functional>
#include <vector>

namespace ostrel {

class CodePointSortModel;
class RowFilterModel;
class TrainTableModel;

// The window's list of trains: the rows of one read, sorted by a heading and narrowed by a test, with duplicate
// groups tinted. Rows left out by the test keep their place in the order, so an export still gets every row.
class TrainList : public QTreeView {
    Q_OBJECT
public:
    // Cells of one row, in column order.
    using RowTest = std::function<bool(const QStringList& cells)>;

    explicit TrainList(QWidget* parent = nullptr);

    // The column whose identifier, one of view_columns, is `col`; -1 for any other text.
    static int column_of(const QString& col);

    // Replaces the rows with records in list order, with no sort arrow; groups index into records.
    void show_records(const std::vector<TrainRecord>& records, const std::vector<DuplicateGroup>& groups);
    // Orders every row by column, descending when reverse, and shows the arrow; the heading's next click then goes
    // the other way.
    void sort_rows(int column, bool reverse);
    // Shows only the rows that pass; an empty test shows every row.
    void filter_rows(RowTest test);
    // Selects every shown row.
    void select_shown_rows();

    // Every row in the order of the last sort, those the test leaves out included.
    QList<QStringList> rows_in_order() const;
    // The shown rows as the view lists them, and those of them that are selected.
    QList<QStringList> shown_rows() const;
    QList<QStringList> selected_rows() const;
    // The cells of the row at a shown index, or of the current row; empty when there is none.
    QStringList row_at(const QModelIndex& shown_index) const;
    QStringList current_row() const;
    int listed_count() const;
    int shown_count() const;

signals:
    // A click on a heading asks for a sort by its column in that heading's next direction.
    void sort_requested(int column, bool reverse);

protected:
    void changeEvent(QEvent* event) override;

private:
    QStringList texts_at(int shown_row) const;
    void apply_tints();

    TrainTableModel* table_;
    CodePointSortModel* sorted_;
    RowFilterModel* shown_;
    // Direction of each heading's next click: false is ascending. A new list keeps them.
    std::array<bool, kColumnCount> next_reverse_{};
};

} // namespace ostrel
