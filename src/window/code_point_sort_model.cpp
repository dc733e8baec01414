// SPDX-License-Identifier: MIT
#include "window/code_point_sort_model.h"

#include "model/text_order.h"
#include "window/train_table_model.h"

namespace ostrel {

CodePointSortModel::CodePointSortModel(const TrainTableModel* trains, QObject* parent)
    : QSortFilterProxyModel(parent), trains_(trains)
{
    setSourceModel(const_cast<TrainTableModel*>(trains));
}

bool CodePointSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QString& a = trains_->texts(left.row())[left.column()];
    const QString& b = trains_->texts(right.row())[right.column()];
    if (const int c = compare_code_points(QStringView(a), QStringView(b)); c != 0)
        return c < 0;
    return left.row() < right.row();
}

} // namespace ostrel
