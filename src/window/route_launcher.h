// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QWidget;

namespace ostrel {

class ArchiveKeeper;
class RouteWindow;
class TrainList;

// The route of the train numbered so in a window of its own, `station` marked: from the latest sweep that holds it,
// else from every station's latest stored read. Its 运行图… opens the diagram of the train's whole run.
RouteWindow* open_route_window(QWidget* parent, ArchiveKeeper& archive, const QString& train_no,
                               const QString& station);

// 车次经停…: a double-click on a train in the list, or the command in its right-click menu, opens the train's route
// in a window of its own, from the latest sweep that holds it, else from every station's latest stored read.
class RouteLauncher : public QObject {
    Q_OBJECT
public:
    // station: the station of the list in view, marked in the route.
    RouteLauncher(QWidget* parent, ArchiveKeeper& archive, TrainList& list, std::function<QString()> station);

    // Opens the route of the train numbered so; gives the window.
    RouteWindow* open_route(const QString& train_no);

    QAction* action = nullptr;
    // Opens the sweep window from a route window, which then offers 扫描….
    std::function<void()> open_sweeps;

private:
    QWidget* parent_;
    ArchiveKeeper& archive_;
    std::function<QString()> station_;
};

} // namespace ostrel
