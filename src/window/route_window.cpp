// SPDX-License-Identifier: MIT
#include "window/route_window.h"

#include "model/qt_text.h"
#include "routes/route_text.h"
#include "window/readable_colors.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace ostrel {

namespace {

const QStringList kHeadings = {QStringLiteral("站序"), QStringLiteral("站名"), QStringLiteral("到点"),
                               QStringLiteral("开点"), QStringLiteral("停留"), QStringLiteral("日")};

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

QTreeWidgetItem* stop_item(std::size_t index, const RouteStop& stop)
{
    auto* item =
        new QTreeWidgetItem(QStringList{QString::number(index + 1), q(stop.station), q(stop.arrival), q(stop.departure),
                                        q(dwell_text(stop.dwell())), q(day_text(stop.day()))});
    for (int column : {0, 2, 3, 4, 5})
        item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

RouteWindow::RouteWindow(QWidget* parent) : QDialog(parent)
{
    heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("route_heading"));
    heading->setTextFormat(Qt::PlainText);
    QFont larger = heading->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.2);
    larger.setBold(true);
    heading->setFont(larger);
    note = new QLabel(this);
    note->setObjectName(QStringLiteral("route_note"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("route_list"));
    list->setAccessibleName(QStringLiteral("经停站"));
    list->setHeaderLabels(kHeadings);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->header()->setStretchLastSection(false);
    sweep_button = new QPushButton(QStringLiteral("扫描…"), this);
    sweep_button->setObjectName(QStringLiteral("route_sweep"));
    sweep_button->setAutoDefault(false);
    sweep_button->hide();
    connect(sweep_button, &QPushButton::clicked, this, &RouteWindow::sweep_requested);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addWidget(sweep_button, 0, Qt::AlignLeft);
    layout->addWidget(list, 1);
    diagram = new QPushButton(QStringLiteral("运行图(&G)…"), this);
    diagram->setObjectName(QStringLiteral("route_diagram"));
    diagram->setAutoDefault(false);
    diagram->setToolTip(QStringLiteral("从始发站到终到站的运行图"));
    diagram->setEnabled(false);
    layout->addWidget(diagram, 0, Qt::AlignRight);
    connect(diagram, &QPushButton::clicked, this, [this] { emit diagram_requested(start_, end_); });
    resize(520, 560);
}

void RouteWindow::show_route(const QString& train_no, const std::optional<Route>& route, const QString& sweep,
                             const QString& station, const QString& error)
{
    list->clear();
    marked_row_ = -1;
    diagram->setEnabled(false);
    setWindowTitle(QStringLiteral("车次经停 - %1").arg(route ? q(route->numbers()) : train_no));
    if (!error.isEmpty() || !route) {
        heading->setText(train_no);
        note->setText(error.isEmpty() ? QStringLiteral("存档中没有车次%1的记录。").arg(train_no)
                                      : QStringLiteral("无法读出存档：%1").arg(error));
        return;
    }
    const QString from =
        sweep.isEmpty() ? QStringLiteral("存档中各站最近的读取") : QStringLiteral("扫描“%1”").arg(sweep);
    heading->setText(QStringLiteral("%1　%2 → %3　（据%4）")
                         .arg(q(route->numbers()), q(route->start_station), q(route->end_station), from));
    note->setText(notes(*route, station));
    note->setVisible(!note->text().isEmpty());
    fill(*route, station);
    start_ = q(route->start_station);
    end_ = q(route->end_station);
    diagram->setEnabled(!start_.isEmpty() && !end_.isEmpty() && start_ != end_);
}

void RouteWindow::fill(const Route& route, const QString& station)
{
    QList<QTreeWidgetItem*> items;
    for (std::size_t i = 0; i < route.stops.size(); ++i) {
        QTreeWidgetItem* item = stop_item(i, route.stops[i]);
        if (marked_row_ < 0 && q(route.stops[i].station) == station) {
            marked_row_ = static_cast<int>(i);
            QFont bold = list->font();
            bold.setBold(true);
            for (int column = 0; column < kHeadings.size(); ++column) {
                item->setFont(column, bold);
                item->setBackground(column, duplicate_tint(list->palette(), 0));
            }
        }
        items.append(item);
    }
    list->addTopLevelItems(items);
    for (int column = 0; column < kHeadings.size(); ++column)
        list->resizeColumnToContents(column);
    if (marked_row_ >= 0) {
        list->setCurrentItem(items[marked_row_]);
        list->scrollToItem(items[marked_row_], QAbstractItemView::PositionAtCenter);
    }
}

QString RouteWindow::notes(const Route& route, const QString& station) const
{
    QStringList lines;
    if (!route.known_beyond(station.toStdString())) {
        lines.append(
            QStringLiteral("除本站（%1）外，还不知道%2经停哪些车站：扫描沿线车站（“比较…”菜单中的“扫描…”）后再看。")
                .arg(station, q(route.numbers())));
    }
    if (!route.second_no.empty() && route.change_station.empty()) {
        lines.append(QStringLiteral("%1途中改为%2，改号的车站不明。").arg(q(route.train_no), q(route.second_no)));
    } else if (!route.second_no.empty()) {
        lines.append(
            QStringLiteral("%1在%2改为%3。").arg(q(route.train_no), q(route.change_station), q(route.second_no)));
    }
    // What the route leaves out is said, so that the list is never read as the whole run.
    const auto here = std::find_if(route.unplaced.begin(), route.unplaced.end(),
                                   [&](const RouteStop& stop) { return q(stop.station) == station; });
    if (here != route.unplaced.end() && !route.stop_at(here->station)) {
        lines.append(
            QStringLiteral("本站（%1）在%2运行中的位置无法确定，未列入站序。").arg(station, q(route.numbers())));
    } else if (!route.unplaced.empty()) {
        lines.append(QStringLiteral("站序未列出%1个车站，原因如下：").arg(route.unplaced.size()));
    }
    for (const std::string& problem : route.problems)
        lines.append(q(problem));
    return lines.join(u'\n');
}

} // namespace ostrel
