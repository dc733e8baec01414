// SPDX-License-Identifier: MIT
#include "window/ostrel.h"

#include "archive/archive_keeper.h"
#include "export/exporter.h"
#include "lookup/station_query.h"
#include "model/qt_text.h"
#include "window/compare_launcher.h"
#include "window/export_outcome.h"
#include "window/find_bar.h"
#include "window/grid_cell.h"
#include "window/history_window.h"
#include "window/info_box.h"
#include "window/message_box.h"
#include "window/profile_window.h"
#include "window/readable_colors.h"
#include "window/route_launcher.h"
#include "window/row_clipboard.h"
#include "window/station_completer.h"
#include "window/sweep_desk.h"
#include "window/train_list.h"
#include "window/window_geometry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

int column_index(const QString& col)
{
    for (int i = 0; i < kColumnCount; ++i) {
        if (col == qt_text(view_columns[static_cast<std::size_t>(i)]))
            return i;
    }
    return -1;
}

// The view draws its own scroll bar nowhere: a separate bar in the next grid column drives it and follows it.
void link_scroll_bar(QAbstractScrollArea* area, QScrollBar* bar)
{
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* inner = area->verticalScrollBar();
    const auto follow_range = [inner, bar] {
        bar->setRange(inner->minimum(), inner->maximum());
        bar->setPageStep(inner->pageStep());
        bar->setSingleStep(inner->singleStep());
    };
    // From the start, not only from the first change: a bare scroll bar would show a handle over an empty view.
    follow_range();
    QObject::connect(inner, &QScrollBar::rangeChanged, bar, follow_range);
    QObject::connect(inner, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
    QObject::connect(bar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
}

} // namespace

Ostrel::Ostrel(QWidget* root, const QString& source_url) : root(root), source_url_(source_url)
{
    root->setWindowTitle(QStringLiteral("OstrelV1.0 作者Danvell"));
    if (const QScreen* screen = root->screen())
        root->setGeometry(centred_window_geometry(screen->geometry()));
    create_widgets();
    station_name = QString();
    create_footer_label();
    create_table_actions();
    set_tab_order();
    create_history_button();
    create_compare_button();
    create_route_action();
    create_sweep_desk();
    create_profile_button();
    connect(&fetcher_, &ScheduleFetcher::finished, this, &Ostrel::receive_schedule_data);
}

Ostrel::~Ostrel()
{
    fetcher_.abort();
    if (busy_)
        QApplication::restoreOverrideCursor();
}

void Ostrel::create_widgets()
{
    auto* grid = new QGridLayout(root);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const auto named = [](QWidget* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };

    label_station = new QLabel(QStringLiteral("请输入站名:"), root);
    place(grid, named(label_station, "label_station"), {0, 0, 1, 10, 10, 5, Sticky::West});
    entry_station = new QLineEdit(root);
    // The label sits in another grid holder, where Qt's buddy lookup cannot see it: name the entry outright.
    label_station->setBuddy(entry_station);
    entry_station->setAccessibleName(label_station->text());
    place(grid, named(entry_station, "entry_station"), {0, 1, 1, 10, 5, 5, Sticky::West});
    station_completer_ = new StationCompleter(entry_station);
    btn_fetch = new QPushButton(QStringLiteral("读取"), root);
    btn_fetch->setAutoDefault(false);
    place(grid, named(btn_fetch, "btn_fetch"), {0, 2, 1, 10, 5, 5, Sticky::West});
    connect(btn_fetch, &QPushButton::clicked, this, &Ostrel::fetch_schedule);

    tree = new TrainList(root);
    tree->setAccessibleName(QStringLiteral("列车列表"));
    connect(tree, &TrainList::sort_requested, this, [this](int column, bool reverse) {
        sort_treeview(tree, qt_text(view_columns[static_cast<std::size_t>(column)]), reverse);
    });
    place(grid, named(tree, "tree"), {1, 0, 3, 20, 10, 10, Sticky::All});
    // Directly under the table, in the table's own cell, so the grid stays as it is; hidden until opened.
    find_bar = new FindBar(tree, tree->parentWidget());
    static_cast<QVBoxLayout*>(tree->parentWidget()->layout())->addWidget(find_bar);
    connect(find_bar, &FindBar::changed, this, &Ostrel::apply_filter);
    vsb = new QScrollBar(Qt::Vertical, root);
    link_scroll_bar(tree, vsb);
    place(grid, named(vsb, "vsb"), {1, 3, 1, 20, 0, 0, Sticky::NorthSouth});

    info_label = new QLabel(QStringLiteral("信息框:"), root);
    place(grid, named(info_label, "info_label"), {2, 0, 1, 5, 10, 10, Sticky::West});
    info_text = new InfoBox(50, 4, root);
    info_text->setAccessibleName(QStringLiteral("信息框"));
    place(grid, named(info_text, "info_text"), {2, 1, 2, 5, 10, 10, Sticky::All});
    vsb_info = new QScrollBar(Qt::Vertical, root);
    link_scroll_bar(info_text, vsb_info);
    place(grid, named(vsb_info, "vsb_info"), {2, 3, 1, 5, 0, 0, Sticky::NorthSouth});

    btn_exit = new QPushButton(QStringLiteral("退出程序"), root);
    btn_exit->setAutoDefault(false);
    place(grid, named(btn_exit, "btn_exit"), {3, 2, 1, 10, 10, 10, Sticky::SouthEast});
    connect(btn_exit, &QPushButton::clicked, this, &Ostrel::close_now);
    btn_export = new QPushButton(QStringLiteral("导出"), root);
    btn_export->setAutoDefault(false);
    place(grid, named(btn_export, "btn_export"), {3, 1, 1, 10, 10, 10, Sticky::SouthEast});
    connect(btn_export, &QPushButton::clicked, this, &Ostrel::export_to_excel);

    for (int i = 0; i < 4; ++i) {
        grid->setRowStretch(i, 1);
        grid->setColumnStretch(i, 1);
    }
    // Qt shares a stretchy row's height equally, down to its minimum, where a classic grid first gives every row
    // the height it asks for; keep the table at its asked-for height whenever the window has room for all rows.
    if (grid->totalSizeHint().height() <= root->height())
        grid->setRowMinimumHeight(1, tree->parentWidget()->sizeHint().height());

    // Counts of the last query, at the left of the footer row.
    summary_label_ = new QLabel(root);
    place(grid, named(summary_label_, "summary_label"), {4, 0, 1, 10, 10, 10, Sticky::West});
}

void Ostrel::create_footer_label()
{
    auto* grid = static_cast<QGridLayout*>(root->layout());
    footer_label_ = new QLabel(QStringLiteral("数据来源：查列车网"), root);
    footer_label_->setObjectName(QStringLiteral("footer_label"));
    update_footer_colour();
    QFont font = footer_label_->font();
    font.setUnderline(true);
    footer_label_->setFont(font);
    footer_label_->setCursor(Qt::PointingHandCursor);
    footer_label_->installEventFilter(this);
    place(grid, footer_label_, {4, 0, 3, 10, 10, 10, Sticky::SouthEast});
}

void Ostrel::update_footer_colour()
{
    // Blue as a link is, light enough to read on a dark theme's window.
    QPalette palette = footer_label_->palette();
    const QColor blue = readable_link_blue(palette);
    if (palette.color(QPalette::WindowText) == blue && palette.isBrushSet(QPalette::Active, QPalette::WindowText))
        return;
    palette.setColor(QPalette::WindowText, blue);
    footer_label_->setPalette(palette);
}

void Ostrel::create_table_actions()
{
    tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto add = [this](const QString& text, QKeySequence::StandardKey key, Qt::ShortcutContext context) {
        auto* action = new QAction(text, tree);
        action->setShortcut(key);
        action->setShortcutContext(context);
        tree->addAction(action);
        return action;
    };
    // Find works from anywhere in the window; copy and select all only in the table, where the entry and the
    // information box keep their own.
    connect(add(QStringLiteral("查找…"), QKeySequence::Find, Qt::WindowShortcut), &QAction::triggered, this,
            &Ostrel::open_find_bar);
    connect(add(QStringLiteral("复制"), QKeySequence::Copy, Qt::WidgetShortcut), &QAction::triggered, this,
            &Ostrel::copy_selected_rows);
    connect(add(QStringLiteral("全选"), QKeySequence::SelectAll, Qt::WidgetShortcut), &QAction::triggered, this,
            &Ostrel::select_shown_rows);
}

void Ostrel::set_tab_order()
{
    // Reading order: the query row, the table and its find bar, the information box, then 导出 before 退出程序.
    QWidget* order[] = {entry_station,
                        btn_fetch,
                        tree,
                        find_bar->field,
                        find_bar->type_toggles[0],
                        find_bar->type_toggles[1],
                        find_bar->type_toggles[2],
                        find_bar->hour_button,
                        find_bar->close_button,
                        info_text,
                        btn_export,
                        btn_exit};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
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
    if (watched == footer_label_ && event->type() == QEvent::PaletteChange)
        update_footer_colour();
    if (watched == footer_label_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        open_url(QUrl(source_url_ + QLatin1Char('/')));
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool Ostrel::on_closing()
{
    // While a sweep runs, the same question says that closing stops it.
    if (!sweep_desk->may_close(root))
        return false;
    close_now();
    return true;
}

void Ostrel::close_now()
{
    // A query still in flight is abandoned: nothing may report back into a closed window.
    fetcher_.abort();
    set_busy(false);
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
    counts_.reset();
    summary_label_->clear();
    archive_notice_.clear();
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
    set_busy(true);
    fetcher_.start(station_search_url(source_url_, station_name));
}

void Ostrel::receive_schedule_data(const FetchResult& result)
{
    set_busy(false);
    const StationQuery query = read_station_answer(result, station_name);
    if (query.failure) {
        message_box::information(root, QStringLiteral("错误"), *query.failure);
        return;
    }
    show_schedule(query.records, station_name);
    station_completer_->add_read(station_name, query.records);
    store_read(result, query.records);
}

void Ostrel::show_schedule(const std::vector<TrainRecord>& data, const QString& station, const QString& summary_note)
{
    station_name = station;
    info_text->clear();
    summary_note_ = summary_note;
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
    counts_ = count_trains(data);
    if (profile_window && profile_window->isVisible())
        show_profile();
    // A new list is shown whole: the find bar closes and forgets its query.
    if (find_bar->isVisible() || find_bar->filtering())
        find_bar->close_bar();
    else
        show_summary(tree->listed_count());
}

void Ostrel::show_summary(int shown)
{
    const QString sweep = sweep_desk ? sweep_desk->summary() : QString();
    if (!counts_) {
        summary_label_->setText(sweep);
        return;
    }
    const QString counts = QStringLiteral("共%1趟：始发%2，终到%3，过路%4")
                               .arg(counts_->total)
                               .arg(counts_->starting)
                               .arg(counts_->ending)
                               .arg(counts_->passing);
    summary_label_->setText(
        (std::size_t(shown) < counts_->total ? QStringLiteral("显示%1/").arg(shown) + counts : counts) + summary_note_ +
        archive_note() + (sweep.isEmpty() ? QString() : QStringLiteral("；") + sweep));
}

void Ostrel::open_find_bar()
{
    find_bar->open();
}

void Ostrel::apply_filter()
{
    // Rows are left out of the view, never out of the list: sorting and the export still see every row.
    if (find_bar->filtering())
        tree->filter_rows([bar = find_bar](const QStringList& cells) { return bar->matches(cells); });
    else
        tree->filter_rows({});
    show_summary(tree->shown_count());
}

void Ostrel::select_shown_rows()
{
    tree->select_shown_rows();
}

void Ostrel::copy_selected_rows()
{
    QList<QStringList> rows = tree->selected_rows();
    if (rows.isEmpty())
        return;
    rows.prepend(qt_texts(record_columns));
    QGuiApplication::clipboard()->setMimeData(rows_mime_data(rows));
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
    const int column = column_index(col);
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

void Ostrel::set_busy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    btn_fetch->setEnabled(!busy);
    btn_export->setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void Ostrel::create_history_button()
{
    // The free cell right of 读取, above the table's scroll bar.
    btn_history = new QPushButton(QStringLiteral("历史…"), root);
    btn_history->setObjectName(QStringLiteral("btn_history"));
    btn_history->setAutoDefault(false);
    place(static_cast<QGridLayout*>(root->layout()), btn_history, {0, 3, 1, 10, 5, 5, Sticky::West});
    connect(btn_history, &QPushButton::clicked, this, &Ostrel::open_history);
    QWidget::setTabOrder(btn_fetch, btn_history);
    archive_ = std::make_unique<ArchiveKeeper>(default_archive_path());
    connect(archive_.get(), &ArchiveKeeper::notice, this, &Ostrel::take_archive_notice);
    // Every station read before, and the ends of their trains, complete the entry from the start.
    connect(archive_.get(), &ArchiveKeeper::known_stations_found, this,
            [this](const std::vector<KnownStation>& stations) { set_known_stations(stations); });
    archive_->fetch_known_stations();
}

void Ostrel::create_compare_button()
{
    compare_launcher = new CompareLauncher(root, *archive_, *tree, [this] {
        return CompareLauncher::Current{shown_station_, shown_read_id_};
    });
    // The free cell left of 导出, in the row of the buttons that act on the list.
    btn_compare = new QPushButton(QStringLiteral("比较…"), root);
    btn_compare->setObjectName(QStringLiteral("btn_compare"));
    btn_compare->setAutoDefault(false);
    btn_compare->setMenu(compare_launcher->menu());
    place(static_cast<QGridLayout*>(root->layout()), btn_compare, {3, 0, 1, 10, 10, 10, Sticky::SouthEast});
    QWidget::setTabOrder(info_text, btn_compare);
    QWidget::setTabOrder(btn_compare, btn_export);
    // The same choices in the table's right-click menu: the list against an earlier one, in a window of its own.
    auto* compare = new QAction(QStringLiteral("比较…"), tree);
    compare->setObjectName(QStringLiteral("action_compare"));
    compare->setMenu(compare_launcher->menu());
    tree->addAction(compare);
}

void Ostrel::store_read(const FetchResult& result, const std::vector<TrainRecord>& records)
{
    // The table is filled already; the archive works on its own thread.
    archive_->store({station_name, QDateTime::currentDateTimeUtc(),
                     station_search_url(source_url_, station_name).toString(), result.page_utf8, records});
    archive_->fetch_known_stations();
}

void Ostrel::take_archive_notice(const QString& notice)
{
    // In the summary line, not in a box: the read itself succeeded.
    archive_notice_ = notice;
    apply_filter();
}

QString Ostrel::archive_note() const
{
    return archive_notice_.isEmpty() ? QString() : QStringLiteral("（%1）").arg(archive_notice_);
}

void Ostrel::create_route_action()
{
    // The station of the rows shown, not of the entry: after a failed read the list is still the earlier station's.
    route_launcher = new RouteLauncher(root, *archive_, *tree, [this] { return shown_station_; });
}

void Ostrel::create_sweep_desk()
{
    sweep_desk = new SweepDesk(root, *archive_, source_url_, [this] { return entry_station->text().trimmed(); });
    compare_launcher->add_sweep_entry([this] { sweep_desk->open(); });
    route_launcher->open_sweeps = [this] { sweep_desk->open(); };
    connect(sweep_desk, &SweepDesk::summary_changed, this, [this] { show_summary(tree->shown_count()); });
}

void Ostrel::open_history()
{
    if (!history_window) {
        history_window = new HistoryWindow(root);
        connect(history_window, &HistoryWindow::open_requested, this, &Ostrel::show_stored_read);
    }
    QString error;
    QString notice;
    const std::vector<StoredRead> reads = archive_->reads(error, {}, &notice);
    history_window->set_reads(reads, error, notice);
    history_window->show();
    history_window->raise();
    history_window->activateWindow();
}

void Ostrel::show_stored_read(qint64 id)
{
    QString error;
    const std::optional<ArchivedRead> stored = archive_->read(id, error);
    if (!stored) {
        message_box::information(root, QStringLiteral("错误"), error);
        return;
    }
    // A live query still running would overwrite what the user chose to see.
    fetcher_.abort();
    set_busy(false);
    archive_notice_.clear();
    entry_station->setText(stored->read.station);
    show_schedule(stored->records, stored->read.station,
                  QStringLiteral("（%1 的存档）").arg(local_minute(stored->read.last_seen_at)));
    shown_read_id_ = id;
}

void Ostrel::create_profile_button()
{
    // The free cell right of 退出程序, under the table's scroll bar.
    btn_profile = new QPushButton(QStringLiteral("概况…"), root);
    btn_profile->setObjectName(QStringLiteral("btn_profile"));
    btn_profile->setAutoDefault(false);
    place(static_cast<QGridLayout*>(root->layout()), btn_profile, {3, 3, 1, 10, 5, 5, Sticky::SouthEast});
    connect(btn_profile, &QPushButton::clicked, this, &Ostrel::open_profile);
    QWidget::setTabOrder(btn_exit, btn_profile);
    auto* profile = new QAction(QStringLiteral("概况…"), tree);
    profile->setObjectName(QStringLiteral("action_profile"));
    connect(profile, &QAction::triggered, this, &Ostrel::open_profile);
    tree->addAction(profile);
}

void Ostrel::open_profile()
{
    if (!profile_window) {
        profile_window = new ProfileWindow(root);
        // A column clicked narrows the list to its hour, through the find bar, where the user sees and undoes it.
        connect(profile_window, &ProfileWindow::hour_clicked, find_bar,
                [this](int hour) { find_bar->show_hour(hour); });
    }
    show_profile();
    profile_window->show();
    profile_window->raise();
    profile_window->activateWindow();
}

void Ostrel::show_profile()
{
    std::vector<TrainRecord> records;
    for (const QStringList& row : tree->rows_in_order())
        records.push_back({row[0].toStdString(), row[1].toStdString(), row[2].toStdString(), row[3].toStdString(),
                           row[4].toStdString(), row[5].toStdString()});
    profile_window->show_list(shown_station_, records);
}

} // namespace ostrel
