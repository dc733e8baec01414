// SPDX-License-Identifier: MIT
#pragma once

#include "lookup/schedule_fetcher.h"
#include "lookup/station_query.h"
#include "model/data_source.h"
#include "model/train_record.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace ostrel {

class ArchiveKeeper;
class FindBar;
class HistoryWindow;

// The main window: owns the widgets laid out on `root` and wires them to the lookup, duplicate and export logic.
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

    void fetch_schedule();
    void display_schedule_data(const std::vector<TrainRecord>& data);
    void sort_treeview(QTreeWidget* tv, const QString& col, bool reverse);
    void export_to_excel();
    bool on_closing();
    void open_url(const QUrl& url);
    // Shows the find bar under the table, its field ready for typing.
    void open_find_bar();
    // Puts the selected shown rows, heading row first, on the clipboard as plain text and as an HTML table.
    void copy_selected_rows();
    // Selects every row the find bar leaves shown.
    void select_shown_rows();
    // 历史…: the stored reads, in a window of their own.
    void open_history();
    // Fills the table, the information box and the summary from a stored read, as its live read did.
    void show_stored_read(qint64 id);

    QWidget* root;
    QLabel* label_station = nullptr;
    QLineEdit* entry_station = nullptr;
    QPushButton* btn_fetch = nullptr;
    QTreeWidget* tree = nullptr;
    QScrollBar* vsb = nullptr;
    QLabel* info_label = nullptr;
    QPlainTextEdit* info_text = nullptr;
    QScrollBar* vsb_info = nullptr;
    QPushButton* btn_exit = nullptr;
    QPushButton* btn_export = nullptr;
    FindBar* find_bar = nullptr;
    QPushButton* btn_history = nullptr;
    HistoryWindow* history_window = nullptr; // made on first use
    QString station_name;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void create_widgets();
    void create_footer_label();
    void create_table_actions();
    void set_tab_order();
    void apply_filter();
    void apply_tints();
    void update_footer_colour();
    void fetch_schedule_data();
    void receive_schedule_data(const FetchResult& result);
    std::vector<TrainRecord> find_duplicate_records(const std::vector<TrainRecord>& data) const;
    void display_duplicate_records(const std::vector<TrainRecord>& duplicate_records);
    void mark_duplicate_rows(const std::vector<TrainRecord>& data, const QList<QTreeWidgetItem*>& rows);
    void show_summary(int shown);
    void set_busy(bool busy);
    void close_now();
    void create_history_button();
    void store_read(const FetchResult& result, const std::vector<TrainRecord>& records);
    void take_archive_notice(const QString& notice);
    QString summary_note() const;

    QString source_url_;
    QLabel* footer_label_ = nullptr;
    QLabel* summary_label_ = nullptr;
    ScheduleFetcher fetcher_;
    // Counts of the rows of the last query, for the summary; none while a query runs or after it failed.
    std::optional<TrainCounts> counts_;
    // The texts of every listed row, read once per query rather than out of the view on every keystroke, and
    // whether the find bar hides the row.
    struct ListedRow {
        QTreeWidgetItem* item;
        QStringList texts;
        bool hidden;
    };
    std::vector<ListedRow> listed_rows_;
    // Direction of each column's next heading click: false is ascending.
    std::array<bool, kColumnCount> next_reverse_{};
    // Rows get increasing identifiers on insertion, across queries, so equal texts sort stably.
    qulonglong next_row_id_ = 0;
    // Every successful read goes here, off the window's thread.
    std::unique_ptr<ArchiveKeeper> archive_;
    // The shown list's stored time when it came from the archive; a notice from the archive, told once.
    QString archive_time_;
    QString archive_notice_;
    bool close_confirmed_ = false;
    bool busy_ = false;
};

} // namespace ostrel
