// SPDX-License-Identifier: MIT
#include "window/history_window.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kIdRole = Qt::UserRole;

// The stored reads as rows, each text made only when the view asks for it: the list opens at once however long it is.
class ReadsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void set_reads(std::vector<StoredRead> reads)
    {
        beginResetModel();
        reads_ = std::move(reads);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(reads_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 7; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList headings = {QStringLiteral("站名"),    QStringLiteral("时间"), QStringLiteral("共"),
                                             QStringLiteral("始发"),    QStringLiteral("终到"), QStringLiteral("过路"),
                                             QStringLiteral("读到次数")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return headings.value(section);
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const StoredRead& read = reads_[static_cast<std::size_t>(index.row())];
        if (role == kIdRole)
            return read.id;
        if (role == Qt::TextAlignmentRole && index.column() >= 2)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return read.station;
        case 1:
            return local_minute(read.last_seen_at);
        case 2:
            return QString::number(read.counts.total);
        case 3:
            return QString::number(read.counts.starting);
        case 4:
            return QString::number(read.counts.ending);
        case 5:
            return QString::number(read.counts.passing);
        default:
            return QString::number(read.times_seen);
        }
    }

private:
    std::vector<StoredRead> reads_;
};

} // namespace

HistoryWindow::HistoryWindow(QWidget* parent)
    : QDialog(parent), model_(new ReadsModel(this)), narrowed_(new QSortFilterProxyModel(this))
{
    setWindowTitle(QStringLiteral("历史"));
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

void HistoryWindow::set_reads(const std::vector<StoredRead>& reads, const QString& error, const QString& notice)
{
    static_cast<ReadsModel*>(model_)->set_reads(reads);
    const QString count = QStringLiteral("共%1次读取").arg(reads.size());
    status->setText(!error.isEmpty() ? error : notice.isEmpty() ? count : QStringLiteral("%1。%2").arg(notice, count));
    // Whole times and every column in view; a tree view measures only the rows it shows, so a long history costs
    // nothing more.
    for (int column = 0; column < model_->columnCount(); ++column)
        list->resizeColumnToContents(column);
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
