// SPDX-License-Identifier: MIT
#pragma once

#include <QSortFilterProxyModel>

namespace ostrel {

// Orders the rows of a table of texts by one column in code-point order. Rows of equal text keep the order of the
// source, which is the order they were listed in, so that descending is exactly ascending reversed.
class CodePointSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit CodePointSortModel(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

} // namespace ostrel
