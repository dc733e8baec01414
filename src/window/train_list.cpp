// SPDX-License-Identifier: MIT
#include "window/train_list.h"

#include "model/qt_text.h"
#include "window/code_point_sort_model.h"
#include "window/readable_colors.h"
#include "window/row_filter_model.h"
#include "window/train_table_model.h"

#include <QEvent>
#include <QHeaderView>
#include <algorithm>

namespace ostrel {

namespace {

constexpr int kColumnWidth = 80;

} // namespace

TrainList::TrainList(QWidget* parent)
    : QTreeView(parent), table_(new TrainTableModel(this)), sorted_(new CodePointSortModel(table_, this)),
      shown_(new RowFilterModel(this))
{
    // The filter sits above the sort, so the sort orders the rows the filter leaves out too.
    shown_->setSourceModel(sorted_);
    setModel(shown_);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    QHeaderView* heading = header();
    heading->setStretchLastSection(false);
    heading->setSectionsClickable(true);
    for (int i = 0; i < kColumnCount; ++i)
        setColumnWidth(i, kColumnWidth);
    connect(heading, &QHeaderView::sectionClicked, this, [this](int column) {
        if (column >= 0 && column < kColumnCount)
            emit sort_requested(column, next_reverse_[static_cast<std::size_t>(column)]);
    });
    apply_tints();
}

void TrainList::show_records(const std::vector<TrainRecord>& records, const std::vector<DuplicateGroup>& groups)
{
    // Rows come in list order, which no heading's arrow describes.
    header()->setSortIndicatorShown(false);
    sorted_->sort(-1);
    table_->set_records(records, groups);
}

int TrainList::column_of(const QString& col)
{
    for (int i = 0; i < kColumnCount; ++i) {
        if (col == qt_text(view_columns[static_cast<std::size_t>(i)]))
            return i;
    }
    return -1;
}

void TrainList::sort_rows(int column, bool reverse)
{
    if (column < 0 || column >= kColumnCount)
        return;
    const Qt::SortOrder order = reverse ? Qt::DescendingOrder : Qt::AscendingOrder;
    sorted_->sort(column, order);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, order);
    next_reverse_[static_cast<std::size_t>(column)] = !reverse;
}

void TrainList::filter_rows(RowTest test)
{
    if (!test) {
        shown_->set_test({});
        return;
    }
    shown_->set_test([this, test = std::move(test)](int sorted_row) {
        return test(table_->texts(sorted_->mapToSource(sorted_->index(sorted_row, 0)).row()));
    });
}

void TrainList::select_shown_rows()
{
    selectAll();
}

QList<QStringList> TrainList::rows_in_order() const
{
    QList<QStringList> rows;
    rows.reserve(sorted_->rowCount());
    for (int row = 0; row < sorted_->rowCount(); ++row)
        rows.append(table_->texts(sorted_->mapToSource(sorted_->index(row, 0)).row()));
    return rows;
}

QList<QStringList> TrainList::shown_rows() const
{
    QList<QStringList> rows;
    rows.reserve(shown_->rowCount());
    for (int row = 0; row < shown_->rowCount(); ++row)
        rows.append(texts_at(row));
    return rows;
}

QList<QStringList> TrainList::selected_rows() const
{
    QList<int> shown_rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        shown_rows.append(index.row());
    std::sort(shown_rows.begin(), shown_rows.end());
    QList<QStringList> rows;
    rows.reserve(shown_rows.size());
    for (const int row : shown_rows)
        rows.append(texts_at(row));
    return rows;
}

QStringList TrainList::row_at(const QModelIndex& shown_index) const
{
    return shown_index.isValid() ? texts_at(shown_index.row()) : QStringList();
}

QStringList TrainList::current_row() const
{
    return row_at(currentIndex());
}

int TrainList::listed_count() const
{
    return table_->rowCount();
}

int TrainList::shown_count() const
{
    return shown_->rowCount();
}

QStringList TrainList::texts_at(int shown_row) const
{
    const QModelIndex in_sorted = shown_->mapToSource(shown_->index(shown_row, 0));
    return table_->texts(sorted_->mapToSource(in_sorted).row());
}

void TrainList::changeEvent(QEvent* event)
{
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        apply_tints();
}

void TrainList::apply_tints()
{
    const QPalette& colours = palette();
    table_->set_tints({QBrush(duplicate_tint(colours, 0)), QBrush(duplicate_tint(colours, 1))});
}

} // namespace ostrel
