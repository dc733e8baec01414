// SPDX-License-Identifier: MIT
#pragma once

#include "archive/archive.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QAbstractTableModel;
class QTreeView;

namespace ostrel {

// 历史: the stored reads, newest first, narrowed by the station typed above them. Opening one (double-click,
// Enter or 打开) hands its id to the main window, which shows it.
class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    explicit HistoryWindow(QWidget* parent = nullptr);

    // The list as the archive gave it; `error` shown under it when the archive could not be read, else the count
    // after `notice` (what opening the archive said), if any.
    void set_reads(const std::vector<StoredRead>& reads, const QString& error, const QString& notice = {});
    // The read on the given row of the narrowed list; 0 when there is none.
    qint64 read_id(int row) const;

    QLineEdit* station_filter = nullptr;
    QTreeView* list = nullptr;
    QPushButton* open_button = nullptr;
    QLabel* status = nullptr;

signals:
    void open_requested(qint64 id);

private:
    void open_current();

    QAbstractTableModel* model_;
    QSortFilterProxyModel* narrowed_;
};

} // namespace ostrel
