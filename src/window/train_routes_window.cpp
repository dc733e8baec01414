// SPDX-License-Identifier: MIT
#include "window/train_routes_window.h"

#include "window/readable_colors.h"

#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <algorithm>

namespace ostrel {

namespace {

// Where a row keeps the index of its station's mark, or -1.
constexpr int kMarkRole = Qt::UserRole;
enum RouteColumn { kOrderColumn, kStationColumn, kArrivalColumn, kDepartureColumn, kDayColumn, kChangeColumn };

QString route_title(const char* side, const std::optional<Route>& route)
{
    if (!route)
        return QStringLiteral("%1：没有这趟车").arg(QString::fromUtf8(side));
    return QStringLiteral("%1：%2 %3—%4，%5站")
        .arg(QString::fromUtf8(side), QString::fromStdString(route->numbers()),
             QString::fromStdString(route->start_station), QString::fromStdString(route->end_station))
        .arg(route->stops.size());
}

QString day_text(int day)
{
    return day == 0 ? QStringLiteral("0") : QStringLiteral("+%1").arg(day);
}

} // namespace

TrainRoutesWindow::TrainRoutesWindow(std::optional<Route> earlier, std::optional<Route> later,
                                     const TrainDifference& difference, QWidget* parent)
    : QWidget(parent, Qt::Window), marks_(difference.stations)
{
    setObjectName(QStringLiteral("train_routes_window"));
    setWindowTitle(
        QStringLiteral("%1的经路：%2")
            .arg(QString::fromStdString(difference.train_no), QString::fromStdString(difference.changes.text())));
    auto* layout = new QGridLayout(this);
    for (int side = 0; side < 2; ++side) {
        titles_[side] = new QLabel(this);
        titles_[side]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        tables_[side] = new QTableWidget(this);
        tables_[side]->setObjectName(side == 0 ? QStringLiteral("earlier_route") : QStringLiteral("later_route"));
        tables_[side]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tables_[side]->verticalHeader()->hide();
        layout->addWidget(titles_[side], 0, side);
        layout->addWidget(tables_[side], 1, side);
    }
    fill(0, earlier);
    fill(1, later);
    resize(1100, 640);
}

void TrainRoutesWindow::fill(int side, const std::optional<Route>& route)
{
    titles_[side]->setText(route_title(side == 0 ? "前一轮" : "后一轮", route));
    QTableWidget* table = tables_[side];
    table->setColumnCount(6);
    table->setHorizontalHeaderLabels({QStringLiteral("站序"), QStringLiteral("站名"), QStringLiteral("到点"),
                                      QStringLiteral("开点"), QStringLiteral("日"), QStringLiteral("变化")});
    if (!route)
        return;
    table->setRowCount(static_cast<int>(route->stops.size()));
    for (int row = 0; row < table->rowCount(); ++row) {
        const RouteStop& stop = route->stops[static_cast<std::size_t>(row)];
        const auto mark = std::find_if(marks_.begin(), marks_.end(),
                                       [&](const StationMark& candidate) { return candidate.station == stop.station; });
        const QStringList texts = {QString::number(row + 1),
                                   QString::fromStdString(stop.station),
                                   QString::fromStdString(stop.arrival),
                                   QString::fromStdString(stop.departure),
                                   day_text(stop.day()),
                                   mark == marks_.end() ? QString() : QString::fromStdString(mark->changes.text())};
        for (int column = 0; column < texts.size(); ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            item->setData(kMarkRole, mark == marks_.end() ? -1 : static_cast<int>(mark - marks_.begin()));
            table->setItem(row, column, item);
        }
    }
    apply_tints();
    table->resizeColumnsToContents();
}

void TrainRoutesWindow::apply_tints()
{
    for (QTableWidget* table : tables_) {
        for (int row = 0; row < table->rowCount(); ++row) {
            const int mark = table->item(row, 0)->data(kMarkRole).toInt();
            if (mark < 0)
                continue;
            const QBrush tint(network_change_tint(palette(), marks_[static_cast<std::size_t>(mark)].changes.first()));
            for (int column = 0; column < table->columnCount(); ++column)
                table->item(row, column)->setBackground(tint);
        }
    }
}

void TrainRoutesWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange && tables_[1])
        apply_tints();
    QWidget::changeEvent(event);
}

} // namespace ostrel
