// SPDX-License-Identifier: MIT
#include "window/diagram_launcher.h"

#include "archive/archive_keeper.h"
#include "window/diagram_window.h"
#include "window/route_launcher.h"

namespace ostrel {

// Opens a diagram window that deletes itself when closed, which ends the returned pointer's
// validity, and wires it to an archive that must outlive it, since the route handler captures the
// archive by reference.
DiagramWindow* open_diagram_window(QWidget* parent, ArchiveKeeper& archive, const DiagramChoice& choice)
{
    auto* window = new DiagramWindow(default_archive_path(), parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(&archive, &ArchiveKeeper::known_stations_found, window, &DiagramWindow::set_known_stations);
    QObject::connect(window, &DiagramWindow::route_requested, window,
                     [window, &archive](const QString& train_no, const QString& station) {
                         open_route_window(window, archive, train_no, station);
                     });
    // Asked for after the connection above, so the answer cannot arrive before its receiver.
    archive.fetch_known_stations();
    window->show();
    if (choice.stations.size() >= 2 || !choice.line_file.isEmpty())
        window->draw(choice);
    return window;
}

} // namespace ostrel
