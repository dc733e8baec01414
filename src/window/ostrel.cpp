// SPDX-License-Identifier: MIT
#include "window/ostrel.h"

#include "export/exporter.h"
#include "lookup/station_query.h"
#include "model/qt_text.h"
#include "window/compare_launcher.h"
#include "window/export_outcome.h"
#include "window/find_bar.h"
#include "window/grid_cell.h"
#include "window/info_box.h"
#include "window/link_label.h"
#include "window/message_box.h"
#include "window/profile_launcher.h"
#include "window/query_busy.h"
#include "window/read_history.h"
#include "window/route_launcher.h"
#include "window/scroll_bar_link.h"
#include "window/station_completer.h"
#include "window/summary_line.h"
#include "window/sweep_desk.h"
#include "window/tab_chain.h"
#include "window/table_actions.h"
#include "window/train_list.h"
#include "window/window_archive.h"
#include "window/window_geometry.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolButton>

namespace ostrel {

Ostrel::Ostrel(QWidget* root, const QString& source_url) : root(root), source_url_(source_url)
{
    root->setWindowTitle(QStringLiteral("OstrelV1.0 作者Danvell"));
    if (const QScreen* screen = root->screen())
        root->setGeometry(centred_window_geometry(screen->geometry()));
    create_widgets();
    station_name = QString();
    create_footer_label();
    create_commands();
    set_tab_order();
    connect(&fetcher_, &ScheduleFetcher::finished, this, &Ostrel::receive_schedule_data);
}

Ostrel::~Ostrel()
{
    fetcher_.abort();
}

void Ostrel::create_widgets()
{
    auto* grid = new QGridLayout(root);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    label_station = new QLabel(QStringLiteral("请输入站名:"), root);
    place(grid, label_station, "label_station", {0, 0, 1, 10, 10, 5, Sticky::West});
    entry_station = new QLineEdit(root);
    // The label sits in another grid holder, where Qt's buddy lookup cannot see it: name the entry outright.
    label_station->setBuddy(entry_station);
    entry_station->setAccessibleName(label_station->text());
    place(grid, entry_station, "entry_station", {0, 1, 1, 10, 5, 5, Sticky::West});
    station_completer_ = new StationCompleter(entry_station);
    btn_fetch = place_button(root, QStringLiteral("读取"), "btn_fetch", {0, 2, 1, 10, 5, 5, Sticky::West});
    connect(btn_fetch, &QPushButton::clicked, this, &Ostrel::fetch_schedule);

    tree = new TrainList(root);
    tree->setAccessibleName(QStringLiteral("列车列表"));
    connect(tree, &TrainList::sort_requested, this, [this](int column, bool reverse) {
        sort_treeview(tree, qt_text(view_columns[static_cast<std::size_t>(column)]), reverse);
    });
    place(grid, tree, "tree", {1, 0, 3, 20, 10, 10, Sticky::All});
    table_actions_ = new TableActions(*tree);
    find_bar = table_actions_->find_bar;
    connect(table_actions_, &TableActions::filtered, this,
            [this] { summary_->show_counts(tree->shown_count(), archive_->note()); });
    vsb = new QScrollBar(Qt::Vertical, root);
    link_scroll_bar(tree, vsb);
    place(grid, vsb, "vsb", {1, 3, 1, 20, 0, 0, Sticky::NorthSouth});

    info_label = new QLabel(QStringLiteral("信息框:"), root);
    place(grid, info_label, "info_label", {2, 0, 1, 5, 10, 10, Sticky::West});
    info_text = new InfoBox(50, 4, root);
    info_text->setAccessibleName(QStringLiteral("信息框"));
    place(grid, info_text, "info_text", {2, 1, 2, 5, 10, 10, Sticky::All});
    vsb_info = new QScrollBar(Qt::Vertical, root);
    link_scroll_bar(info_text, vsb_info);
    place(grid, vsb_info, "vsb_info", {2, 3, 1, 5, 0, 0, Sticky::NorthSouth});

    btn_exit = place_button(root, QStringLiteral("退出程序"), "btn_exit", {3, 2, 1, 10, 10, 10, Sticky::SouthEast});
    connect(btn_exit, &QPushButton::clicked, this, &Ostrel::close_now);
    btn_export = place_button(root, QStringLiteral("导出"), "btn_export", {3, 1, 1, 10, 10, 10, Sticky::SouthEast});
    connect(btn_export, &QPushButton::clicked, this, &Ostrel::export_to_excel);
    busy_ = std::make_unique<QueryBusy>(std::vector<QWidget*>{btn_fetch, btn_export});

    for (int i = 0; i < 4; ++i) {
        grid->setRowStretch(i, 1);
        grid->setColumnStretch(i, 1);
    }
    // Qt shares a stretchy row's height equally, down to its minimum, where a classic grid first gives every row
    // the height it asks for; keep the table at its asked-for height whenever the window has room for all rows.
    if (grid->totalSizeHint().height() <= root->height())
        grid->setRowMinimumHeight(1, tree->parentWidget()->sizeHint().height());

    // Counts of the last query, at the left of the footer row.
    summary_ = new SummaryLine(root);
    place(grid, summary_, "summary_label", {4, 0, 1, 10, 10, 10, Sticky::West});
}

void Ostrel::create_footer_label()
{
    auto* footer = new LinkLabel(QStringLiteral("数据来源：查列车网"), root);
    footer->setObjectName(QStringLiteral("footer_label"));
    connect(footer, &LinkLabel::clicked, this, [this] { open_url(QUrl(source_url_ + QLatin1Char('/'))); });
    place(static_cast<QGridLayout*>(root->layout()), footer, {4, 0, 3, 10, 10, 10, Sticky::SouthEast});
}

void Ostrel::create_commands()
{
    archive_ = std::make_unique<WindowArchive>();
    connect(archive_.get(), &WindowArchive::notice_changed, table_actions_, &TableActions::apply_filter);
    // Every station read before, and the ends of their trains, complete the entry from the start.
    connect(archive_.get(), &WindowArchive::known_stations_found, this, &Ostrel::set_known_stations);
    history_ = new ReadHistory(root, archive_->keeper());
    btn_history = history_->button;
    connect(btn_history, &QPushButton::clicked, this, &Ostrel::open_history);
    connect(history_, &ReadHistory::read_chosen, this, &Ostrel::show_archived_read);
    compare_launcher = new CompareLauncher(root, archive_->keeper(), *tree, [this] {
        return CompareLauncher::Current{shown_station_, shown_read_id_};
    });
    btn_compare = compare_launcher->button();
    // The station of the rows shown, not of the entry: after a failed read the list is still the earlier station's.
    route_launcher = new RouteLauncher(root, archive_->keeper(), *tree, [this] { return shown_station_; });
    sweep_desk = new SweepDesk(root, archive_->keeper(), source_url_, [e = entry_station] { return e->text(); });
    sweep_desk->attach(*compare_launcher, *route_launcher, *summary_);
    profile_ = new ProfileLauncher(root, *tree, *find_bar, [this] { return shown_station_; });
    btn_profile = profile_->button;
}

void Ostrel::set_tab_order()
{
    // Reading order: the query row, the table and its find bar, the information box, then 导出 before 退出程序, each
    // command's button after the widget it sits beside.
    set_tab_chain({entry_station, btn_fetch, btn_history, tree, find_bar->field, find_bar->type_toggles[0],
                   find_bar->type_toggles[1], find_bar->type_toggles[2], find_bar->hour_button, find_bar->close_button,
                   info_text, btn_compare, btn_export, btn_exit, btn_profile});
}

void Ostrel::hook_close_box()
{
    root->installEventFilter(this);
}

void Ostrel::set_request_limits(std::chrono::milliseconds deadline, qint64 body_cap)
{
    fetcher_.set_deadline(deadline);
    fetcher_.set_body_cap(body_cap);
}

void Ostrel::set_known_stations(std::vector<KnownStation> stations)
{
    station_completer_->set_stations(std::move(stations));
}

bool Ostrel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == root && event->type() == QEvent::Close) {
        if (!close_confirmed_ && !on_closing()) {
            event->ignore();
            return true;
        }
        return false;
    }
    return QObject::eventFilter(watched, event);
}

bool Ostrel::on_closing()
{
    if (!sweep_desk->may_close(root)) // the same question, saying so while a sweep runs
        return false;
    close_now();
    return true;
}

void Ostrel::close_now()
{
    // A query still in flight is abandoned: nothing may report back into a closed window.
    fetcher_.abort();
    busy_->set(false);
    close_confirmed_ = true;
    root->close();
}

void Ostrel::open_url(const QUrl& url)
{
    // Nothing to report when no browser starts.
    QDesktopServices::openUrl(url);
}

void Ostrel::fetch_schedule()
{
    if (fetcher_.busy())
        return;
    info_text->clear();
    summary_->forget_list();
    archive_->clear_notice();
    station_name = entry_station->text();
    if (station_name.isEmpty()) {
        message_box::information(root, QStringLiteral("提示"), QStringLiteral("请输入站名"));
        return;
    }
    fetch_schedule_data();
}

void Ostrel::fetch_schedule_data()
{
    // The request runs while the window keeps painting; the two buttons wait until it ends.
    busy_->set(true);
    fetcher_.start(station_search_url(source_url_, station_name));
}

void Ostrel::receive_schedule_data(const FetchResult& result)
{
    busy_->set(false);
    const StationQuery query = read_station_answer(result, station_name);
    if (query.failure) {
        message_box::information(root, QStringLiteral("错误"), *query.failure);
        return;
    }
    show_schedule(query.records, station_name);
    station_completer_->add_read(station_name, query.records);
    archive_->store(station_name, station_search_url(source_url_, station_name).toString(), result.page_utf8,
                    query.records);
}

void Ostrel::show_schedule(const std::vector<TrainRecord>& data, const QString& station, const QString& summary_note)
{
    station_name = station;
    info_text->clear();
    summary_->set_source_note(summary_note);
    display_schedule_data(data);
}

void Ostrel::display_schedule_data(const std::vector<TrainRecord>& data)
{
    // Emptied before the report is made and filled after it, so a failing report leaves no stale rows.
    tree->show_records({}, {});
    const std::vector<DuplicateGroup> duplicate_records = find_duplicate_records(data);
    display_duplicate_records(duplicate_records);
    tree->show_records(data, duplicate_records);
    shown_station_ = station_name;
    shown_read_id_ = 0;
    summary_->set_counts(count_trains(data));
    profile_->list_changed();
    if (!table_actions_->close_find_bar())
        summary_->show_counts(tree->listed_count(), archive_->note());
}

void Ostrel::open_find_bar()
{
    find_bar->open();
}

std::vector<DuplicateGroup> Ostrel::find_duplicate_records(const std::vector<TrainRecord>& data) const
{
    return duplicate_groups(data);
}

void Ostrel::display_duplicate_records(const std::vector<DuplicateGroup>& duplicate_records)
{
    if (duplicate_records.empty())
        return;
    QTextCursor cursor(info_text->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(duplicate_report_text(duplicate_records));
}

void Ostrel::sort_treeview(TrainList* tv, const QString& col, bool reverse)
{
    const int column = TrainList::column_of(col);
    if (column >= 0)
        tv->sort_rows(column, reverse);
}

void Ostrel::export_to_excel()
{
    std::vector<SheetRow> rows;
    rows.reserve(static_cast<std::size_t>(tree->listed_count()));
    for (const QStringList& texts : tree->rows_in_order()) {
        SheetRow row;
        for (int c = 0; c < kColumnCount; ++c)
            row[static_cast<std::size_t>(c)] = texts[c].toStdString();
        rows.push_back(std::move(row));
    }
    tell_export_outcome(root, guarded_export([&] {
                            return export_schedule(QDir::currentPath(), entry_station->text(), std::move(rows),
                                                   info_text->toPlainText());
                        }));
}

void Ostrel::show_archived_read(const ArchivedRead& stored, const QString& note)
{
    // A live query still running would overwrite what the user chose to see.
    fetcher_.abort();
    busy_->set(false);
    archive_->clear_notice();
    entry_station->setText(stored.read.station);
    show_schedule(stored.records, stored.read.station, note);
    shown_read_id_ = stored.read.id;
}

} // namespace ostrel
