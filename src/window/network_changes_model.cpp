// SPDX-License-Identifier: MIT
#include "window/network_changes_model.h"

#include "network/network_table.h"
#include "window/readable_colors.h"

namespace ostrel {

NetworkChangesModel::NetworkChangesModel(QObject* parent) : QAbstractTableModel(parent) {}

void NetworkChangesModel::set_differences(const std::vector<TrainDifference>* differences)
{
    beginResetModel();
    differences_ = differences;
    rows_.clear();
    if (differences_) {
        rows_.reserve(differences_->size());
        for (const TrainDifference& difference : *differences_) {
            QStringList cells;
            for (const std::string& cell : network_row(difference))
                cells.append(QString::fromStdString(cell));
            rows_.push_back(std::move(cells));
        }
    }
    endResetModel();
}

void NetworkChangesModel::set_palette(const QPalette& palette)
{
    palette_ = palette;
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, kNetworkColumnCount - 1), {Qt::BackgroundRole});
}

int NetworkChangesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int NetworkChangesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kNetworkColumnCount;
}

QVariant NetworkChangesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    if (role == Qt::DisplayRole)
        return rows_[row][index.column()];
    if (role == Qt::BackgroundRole)
        return network_change_tint(palette_, difference(index.row()).changes.first());
    if (role == Qt::TextAlignmentRole && index.column() == kNetworkStationsColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant NetworkChangesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromStdString(network_headings()[static_cast<std::size_t>(section)]);
}

} // namespace ostrel
