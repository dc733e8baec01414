// SPDX-License-Identifier: MIT
#pragma once

#include "duplicates/duplicate_report.h"
#include "fetch/schedule_fetcher.h"
#include "model/data_source.h"
#include "model/train_record.h"
#include "pinyin/known_station.h"
#include "window/read_history.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QWidget;

namespace ostrel {

class CompareLauncher;
class FindBar;
class HistoryWindow;
class ProfileLauncher;
class QueryBusy;
class RouteLauncher;
class StationCompleter;
class SummaryLine;
class SweepDesk;
class TableActions;
class TrainList;
class WindowArchive;

// The main window: owns the widgets laid out on `root` and wires them to the lookup, duplicate and export logic, and
// to the small classes that each bring one more command.
class Ostrel : public QObject {
    Q_OBJECT
public:
    // source_url is the timetable site's scheme and host; tests point it at a local server.
    explicit Ostrel(QWidget* root, const QString& source_url = data_source_url());
    ~Ostrel() override;

    // Makes the window's close box ask first (on_closing).
    void hook_close_box();
    // The defaults suit the real site; tests shorten them.
    void set_request_limits(std::chrono::milliseconds deadline, qint64 body_cap);
    // The stations the entry offers as the user types.
    void set_known_stations(std::vector<KnownStation> stations);

    void fetch_schedule();
    void display_schedule_data(const std::vector<TrainRecord>& data);
    // Fills the list, the information box and the summary from one read of `station`, as a live read does;
    // summary_note follows the counts (where the rows came from, when not from the site just now). The entry keeps
    // what the user typed.
    void show_schedule(const std::vector<TrainRecord>& data, const QString& station,
                       const QString& summary_note = QString());
    void sort_treeview(TrainList* tv, const QString& col, bool reverse);
    void export_to_excel();
    bool on_closing();
    void open_url(const QUrl& url);
    // Shows the find bar under the table, its field ready for typing.
    void open_find_bar();
    // 历史…: the stored reads, in a window of their own.
    void open_history() { history_window = history_->open(); }
    // Fills the table, the information box and the summary from a stored read, as its live read did.
    void show_stored_read(qint64 id) { history_->show_read(id); }

    QWidget* root;
    QLabel* label_station = nullptr;
    QLineEdit* entry_station = nullptr;
    QPushButton* btn_fetch = nullptr;
    TrainList* tree = nullptr;
    QScrollBar* vsb = nullptr;
    QLabel* info_label = nullptr;
    QPlainTextEdit* info_text = nullptr;
    QScrollBar* vsb_info = nullptr;
    QPushButton* btn_exit = nullptr;
    QPushButton* btn_export = nullptr;
    FindBar* find_bar = nullptr;
    QPushButton* btn_history = nullptr;
    HistoryWindow* history_window = nullptr; // made on first use
    QPushButton* btn_compare = nullptr;
    CompareLauncher* compare_launcher = nullptr;
    RouteLauncher* route_launcher = nullptr; // 车次经停…: double-click or the list's menu
    SweepDesk* sweep_desk = nullptr;         // 扫描…: the sweep run from the window, and its window
    QPushButton* btn_profile = nullptr;
    QString station_name;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void create_widgets();
    void create_footer_label();
    void create_commands();
    void set_tab_order();
    void fetch_schedule_data();
    void receive_schedule_data(const FetchResult& result);
    // The duplicate groups of the rows, each with its message: found once per list, for the report and the tints.
    std::vector<DuplicateGroup> find_duplicate_records(const std::vector<TrainRecord>& data) const;
    void display_duplicate_records(const std::vector<DuplicateGroup>& duplicate_records);
    void close_now();
    void show_archived_read(const ArchivedRead& stored, const QString& note);

    QString source_url_;
    SummaryLine* summary_ = nullptr;
    TableActions* table_actions_ = nullptr;
    StationCompleter* station_completer_ = nullptr;
    ReadHistory* history_ = nullptr;
    ProfileLauncher* profile_ = nullptr;
    ScheduleFetcher fetcher_;
    // Where the rows in view came from, for 比较…: a failed read leaves them in view while station_name follows the
    // entry. The stored read is 0 for a live read.
    QString shown_station_;
    qint64 shown_read_id_ = 0;
    // Every successful read goes here, off the window's thread.
    std::unique_ptr<WindowArchive> archive_;
    std::unique_ptr<QueryBusy> busy_;
    bool close_confirmed_ = false;
};

} // namespace ostrel
