// SPDX-License-Identifier: MIT
#pragma once

#include "compare/schedule_comparison.h"

#include <QObject>
#include <QString>
#include <functional>

class QMenu;
class QPushButton;
class QWidget;

namespace ostrel {

class ArchiveKeeper;
class ChangesWindow;
class DiagramWindow;
class HistoryWindow;
class NetworkChangesWindow;
class TrainList;

// 比较… with an earlier workbook: asks for it, reads it, compares it with every row of the list in view and opens the
// changes window. A workbook that cannot be read gets the error box; gives the window opened, or nothing.
ChangesWindow* compare_with_workbook(QWidget* parent, const QString& station, const TrainList& list);

// Replaces the file dialog (tests): the picker gives the chosen path, or an empty text for a cancelled choice. An
// empty picker restores the dialog.
using WorkbookPicker = std::function<QString(QWidget* parent, const QString& suggested_path)>;
void set_workbook_picker(WorkbookPicker picker);

// The 比较… command's three ways to an earlier list of the station in view: by default its latest stored read whose
// trains differ from the list, a stored read picked from the station's, or a workbook. Each opens the changes window.
class CompareLauncher : public QObject {
    Q_OBJECT
public:
    // What the list in view is: the station read, and the stored read shown when it is one (else 0), before which
    // an earlier read is sought.
    struct Current {
        QString station;
        qint64 stored_read_id = 0;
    };

    // Places 比较… in the grid of `parent` and adds the same menu to the list's right-click menu.
    CompareLauncher(QWidget* parent, ArchiveKeeper& archive, TrainList& list, std::function<Current()> current);

    // The three choices, the default first, then the network's changes and its diagrams.
    QMenu* menu() const { return menu_; }
    QPushButton* button() const { return button_; }

    // When the station has no such read, an offer of the other two ways says so.
    ChangesWindow* compare_with_latest_differing();
    // The picker: the station's stored reads; the one chosen is compared.
    HistoryWindow* pick_stored_read();
    ChangesWindow* compare_with_stored_read(qint64 id);
    ChangesWindow* compare_with_workbook();
    // 全网变化…: the latest two finished sweeps compared, in a window of its own.
    NetworkChangesWindow* open_network_changes();
    // 运行图…: a line's train diagram from the latest finished sweep, in a window of its own.
    DiagramWindow* open_diagram();
    // 扫描…, beside 全网变化….
    void add_sweep_entry(std::function<void()> open_sweeps);

private:
    void add_to_window(TrainList& list);
    bool station_read() const;

    QWidget* parent_;
    ArchiveKeeper& archive_;
    const TrainList& list_;
    std::function<Current()> current_;
    QMenu* menu_;
    QPushButton* button_ = nullptr;
    HistoryWindow* picker_ = nullptr; // made on first use
};

} // namespace ostrel
