// SPDX-License-Identifier: MIT
#pragma once

#include "network/network_comparison.h"

#include <QAbstractTableModel>
#include <QPalette>
#include <QStringList>
#include <vector>

namespace ostrel {

// The changed trains of a network comparison, a row each in the columns of the command line, every cell of a row
// tinted by its first change.
class NetworkChangesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit NetworkChangesModel(QObject* parent = nullptr);

    void set_differences(const std::vector<TrainDifference>* differences);
    // Tints are blended from this palette's base colour.
    void set_palette(const QPalette& palette);
    const TrainDifference& difference(int row) const { return (*differences_)[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const std::vector<TrainDifference>* differences_ = nullptr;
    std::vector<QStringList> rows_;
    QPalette palette_;
};

} // namespace ostrel
