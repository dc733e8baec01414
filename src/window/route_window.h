// SPDX-License-Identifier: MIT
#pragma once

#include "routes/route.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace ostrel {

// 车次经停: one train's route, the station of the list it was picked from marked, with where the route came from and
// what the reads left unsure.
class RouteWindow : public QDialog {
    Q_OBJECT
public:
    explicit RouteWindow(QWidget* parent = nullptr);

    // sweep: the sweep's name, or empty for every station's latest stored read. station: the list's station, marked.
    // error: why the archive could not be read, shown instead of a route.
    void show_route(const QString& train_no, const std::optional<Route>& route, const QString& sweep,
                    const QString& station, const QString& error = {});
    // The row of the marked station, or -1.
    int marked_row() const { return marked_row_; }

    QLabel* heading = nullptr;
    QLabel* note = nullptr;
    QTreeWidget* list = nullptr;
    QPushButton* diagram = nullptr;
    // 扫描…, for a route the archive knows too little of; hidden until a sweep window is there to open.
    QPushButton* sweep_button = nullptr;

signals:
    // 运行图…: the diagram of the line from the train's start to its end.
    void diagram_requested(const QString& from, const QString& to);
    void sweep_requested();

private:
    void fill(const Route& route, const QString& station);
    QString notes(const Route& route, const QString& station) const;

    int marked_row_ = -1;
    QString start_;
    QString end_;
};

} // namespace ostrel
