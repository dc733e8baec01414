// SPDX-License-Identifier: MIT
#include "window/route_launcher.h"

#include "archive/archive_keeper.h"
#include "route_lookup/stored_routes.h"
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
    StoredRoutes::Found found;
    QString error;
    archive_.with_archive(
        [&](Archive& archive, QString& failure) {
            found = StoredRoutes::latest_route(archive, train_no.toStdString(), failure);
        },
        error);
    auto* window = new RouteWindow(parent_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show_route(train_no, found.route, found.sweep, station_(), error);
    if (open_sweeps) {
        window->sweep_button->show();
        connect(window, &RouteWindow::sweep_requested, this, [this] { open_sweeps(); });
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace ostrel
