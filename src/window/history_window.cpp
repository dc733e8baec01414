// SPDX-License-Identifier: MIT
#include "window/history_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kIdRole = Qt::UserRole;

QStandardItem* cell(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

QStandardItem* number_cell(std::size_t value)
{
    QStandardItem* item = cell(QString::number(value));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

HistoryWindow::HistoryWindow(QWidget* parent)
    : QDialog(parent), model_(new QStandardItemModel(0, 7, this)), narrowed_(new QSortFilterProxyModel(this))
{
    setWindowTitle(QStringLiteral("历史"));
    model_->setHorizontalHeaderLabels({QStringLiteral("站名"), QStringLiteral("时间"), QStringLiteral("共"),
                                       QStringLiteral("始发"), QStringLiteral("终到"), QStringLiteral("过路"),
                                       QStringLiteral("读到次数")});
    narrowed_->setSourceModel(model_);
    narrowed_->setFilterKeyColumn(0);
    narrowed_->setFilterCaseSensitivity(Qt::CaseInsensitive);

    auto* filter_label = new QLabel(QStringLiteral("站名:"), this);
    station_filter = new QLineEdit(this);
    station_filter->setObjectName(QStringLiteral("history_filter"));
    station_filter->setClearButtonEnabled(true);
    filter_label->setBuddy(station_filter);
    connect(station_filter, &QLineEdit::textChanged, narrowed_, &QSortFilterProxyModel::setFilterFixedString);

    list = new QTreeView(this);
    list->setObjectName(QStringLiteral("history_list"));
    list->setAccessibleName(QStringLiteral("存档的读取"));
    list->setModel(narrowed_);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->header()->setStretchLastSection(false);
    connect(list, &QTreeView::activated, this, &HistoryWindow::open_current);

    status = new QLabel(this);
    status->setObjectName(QStringLiteral("history_status"));
    status->setWordWrap(true);
    open_button = new QPushButton(QStringLiteral("打开"), this);
    open_button->setObjectName(QStringLiteral("history_open"));
    connect(open_button, &QPushButton::clicked, this, &HistoryWindow::open_current);

    auto* filter_row = new QHBoxLayout;
    filter_row->addWidget(filter_label);
    filter_row->addWidget(station_filter);
    auto* bottom_row = new QHBoxLayout;
    bottom_row->addWidget(status, 1);
    bottom_row->addWidget(open_button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filter_row);
    layout->addWidget(list, 1);
    layout->addLayout(bottom_row);
    resize(640, 420);
}

void HistoryWindow::set_reads(const std::vector<StoredRead>& reads, const QString& error)
{
    model_->removeRows(0, model_->rowCount());
    for (const StoredRead& read : reads) {
        QList<QStandardItem*> row = {cell(read.station),
                                     cell(local_minute(read.last_seen_at)),
                                     number_cell(read.counts.total),
                                     number_cell(read.counts.starting),
                                     number_cell(read.counts.ending),
                                     number_cell(read.counts.passing),
                                     number_cell(static_cast<std::size_t>(std::max(read.times_seen, 1)))};
        row[0]->setData(read.id, kIdRole);
        model_->appendRow(row);
    }
    status->setText(error.isEmpty() ? QStringLiteral("共%1次读取").arg(reads.size()) : error);
    if (narrowed_->rowCount() > 0)
        list->setCurrentIndex(narrowed_->index(0, 0));
}

qint64 HistoryWindow::read_id(int row) const
{
    return narrowed_->index(row, 0).data(kIdRole).toLongLong();
}

void HistoryWindow::open_current()
{
    const QModelIndex current = list->currentIndex();
    if (current.isValid())
        emit open_requested(read_id(current.row()));
}

} // namespace ostrel
