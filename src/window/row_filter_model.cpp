// SPDX-License-Identifier: MIT
#include "window/row_filter_model.h"

namespace ostrel {

RowFilterModel::RowFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {}

void RowFilterModel::set_test(Test test)
{
    // Nothing to refilter when no filter was on and none is asked for, as after every new list.
    if (!test && !test_)
        return;
    test_ = std::move(test);
    invalidateRowsFilter();
}

bool RowFilterModel::filterAcceptsRow(int source_row, const QModelIndex&) const
{
    return !test_ || test_(source_row);
}

} // namespace ostrel
