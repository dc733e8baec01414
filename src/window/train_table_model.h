// SPDX-License-Identifier: MIT
#pragma once

#include "duplicates/duplicate_report.h"
#include "model/train_record.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QStringList>
#include <array>
#include <vector>

namespace ostrel {

// The trains of one read, a row each in list order, under the headings of view_columns. The rows of a duplicate
// group carry its message as their tooltip and one of two tints, taken in turn so that neighbouring groups stay
// apart.
class TrainTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Tints = std::array<QBrush, 2>;

    explicit TrainTableModel(QObject* parent = nullptr);

    // Replaces every row; groups index into records.
    void set_records(const std::vector<TrainRecord>& records, const std::vector<DuplicateGroup>& groups);
    // The two backgrounds of duplicate groups, which follow the view's palette.
    void set_tints(const Tints& tints);
    // A row's six texts in column order.
    const QStringList& texts(int row) const { return rows_[static_cast<std::size_t>(row)].texts; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        QStringList texts;
        QString tip;
        // Which of the two tints, or none outside every group.
        int tint = -1;
    };
    std::vector<Row> rows_;
    Tints tints_;
    QStringList headings_;
};

} // namespace ostrel
