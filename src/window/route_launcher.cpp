// SPDX-License-Identifier: MIT
#include "window/route_launcher.h"

#include "archive/archive_keeper.h"
#include "route_lookup/stored_routes.h"
#include "window/diagram_launcher.h"
#include "window/route_window.h"
#include "window/train_list.h"

#include <QAction>
#include <QPushButton>

namespace ostrel {

RouteLauncher::RouteLauncher(QWidget* parent, ArchiveKeeper& archive, TrainList& list, std::function<QString()> station)
    : QObject(parent), parent_(parent), archive_(archive), station_(std::move(station))
{
    action = new QAction(QStringLiteral("车次经停…"), &list);
    action->setObjectName(QStringLiteral("action_route"));
    list.addAction(action);
    // The number is the first cell of the row.
    connect(action, &QAction::triggered, this, [this, &list] {
        if (const QStringList row = list.current_row(); !row.isEmpty())
            open_route(row.first());
    });
    connect(&list, &TrainList::doubleClicked, this, [this, &list](const QModelIndex& index) {
        if (const QStringList row = list.row_at(index); !row.isEmpty())
            open_route(row.first());
    });
}

RouteWindow* RouteLauncher::open_route(const QString& train_no)
{
    RouteWindow* window = open_route_window(parent_, archive_, train_no, station_());
    if (open_sweeps) {
        window->sweep_button->show();
        connect(window, &RouteWindow::sweep_requested, this, [this] { open_sweeps(); });
    }
    return window;
}

RouteWindow* open_route_window(QWidget* parent, ArchiveKeeper& archive, const QString& train_no, const QString& station)
{
    StoredRoutes::Found found;
    QString error;
    archive.with_archive(
        [&](Archive& opened, QString& failure) {
            found = StoredRoutes::latest_route(opened, train_no.toStdString(), failure);
        },
        error);
    auto* window = new RouteWindow(parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show_route(train_no, found.route, found.sweep, station, error);
    // The diagram outlives the route window: it belongs to the route window's own parent.
    QObject::connect(
        window, &RouteWindow::diagram_requested, window, [parent, &archive](const QString& from, const QString& to) {
            open_diagram_window(parent, archive, DiagramChoice{{from.toStdString(), to.toStdString()}, {}, {}, {}});
        });
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace ostrel
