// SPDX-License-Identifier: MIT
#pragma once

#include <QSortFilterProxyModel>

namespace ostrel {

class TrainTableModel;

// Orders the trains by one column in code-point order. Rows of equal text keep the order of the source, which is
// the order they were listed in, so that descending is exactly ascending reversed.
class CodePointSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // Reads the texts straight from `trains` rather than through QVariant, which cost most of a sort's time.
    explicit CodePointSortModel(const TrainTableModel* trains, QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    const TrainTableModel* trains_;
};

} // namespace ostrel
