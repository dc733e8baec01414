// SPDX-License-Identifier: MIT
#include "window/train_table_model.h"

#include "model/qt_text.h"

namespace ostrel {

TrainTableModel::TrainTableModel(QObject* parent) : QAbstractTableModel(parent), headings_(qt_texts(view_columns)) {}

void TrainTableModel::set_records(const std::vector<TrainRecord>& records, const std::vector<DuplicateGroup>& groups)
{
    beginResetModel();
    rows_.clear();
    rows_.reserve(records.size());
    for (const TrainRecord& record : records)
        rows_.push_back({qt_texts(fields(record)), {}, -1});
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const QString tip = qt_text(groups[g].message).trimmed();
        for (std::size_t index : groups[g].rows) {
            rows_[index].tip = tip;
            rows_[index].tint = static_cast<int>(g % 2);
        }
    }
    endResetModel();
}

void TrainTableModel::set_tints(const Tints& tints)
{
    if (tints == tints_)
        return;
    tints_ = tints;
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1), {Qt::BackgroundRole});
}

int TrainTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TrainTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TrainTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.texts[index.column()];
    case Qt::ToolTipRole:
        return row.tip.isEmpty() ? QVariant() : QVariant(row.tip);
    case Qt::BackgroundRole:
        return row.tint < 0 ? QVariant() : QVariant(tints_[static_cast<std::size_t>(row.tint)]);
    default:
        return {};
    }
}

QVariant TrainTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumnCount)
        return headings_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace ostrel
