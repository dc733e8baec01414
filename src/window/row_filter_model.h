// SPDX-License-Identifier: MIT
#pragma once

#include <QSortFilterProxyModel>
#include <functional>

namespace ostrel {

// Shows the rows of its source that a test lets through, in the source's order. Rows are left out of the view,
// never out of the source.
class RowFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // Whether the source's row `row` is shown.
    using Test = std::function<bool(int row)>;

    explicit RowFilterModel(QObject* parent = nullptr);

    // An empty test shows every row.
    void set_test(Test test);

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

private:
    Test test_;
};

} // namespace ostrel
