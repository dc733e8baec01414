// SPDX-License-Identifier: MIT
#include "window/code_point_sort_model.h"

#include "model/text_order.h"

namespace ostrel {

CodePointSortModel::CodePointSortModel(QObject* parent) : QSortFilterProxyModel(parent) {}

bool CodePointSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QString a = left.data(sortRole()).toString();
    const QString b = right.data(sortRole()).toString();
    if (const int c = compare_code_points(QStringView(a), QStringView(b)); c != 0)
        return c < 0;
    return left.row() < right.row();
}

} // namespace ostrel
