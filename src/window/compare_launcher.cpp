// SPDX-License-Identifier: MIT
#include "window/compare_launcher.h"

#include "archive/archive_keeper.h"
#include "compare/train_workbook_reader.h"
#include "profile/station_profile.h"
#include "window/changes_window.h"
#include "window/diagram_launcher.h"
#include "window/grid_cell.h"
#include "window/history_window.h"
#include "window/message_box.h"
#include "window/network_changes_window.h"
#include "window/train_list.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>

namespace ostrel {

namespace {

WorkbookPicker& picker()
{
    static WorkbookPicker installed;
    return installed;
}

QString pick_workbook(QWidget* parent, const QString& suggested_path)
{
    if (picker())
        return picker()(parent, suggested_path);
    return QFileDialog::getOpenFileName(parent, QStringLiteral("选择先前的列车信息工作簿"), suggested_path,
                                        QStringLiteral("列车信息工作簿 (*.xlsx)"));
}

// Every row, those the find bar hides included.
std::vector<TrainRecord> records_of(const TrainList& list)
{
    std::vector<TrainRecord> records;
    for (const QStringList& row : list.rows_in_order())
        records.push_back({row[0].toStdString(), row[1].toStdString(), row[2].toStdString(), row[3].toStdString(),
                           row[4].toStdString(), row[5].toStdString()});
    return records;
}

bool told_no_station(QWidget* parent, const QString& station)
{
    if (!station.isEmpty())
        return false;
    message_box::information(parent, QStringLiteral("提示"), QStringLiteral("请先读取车站，再与先前的列车信息比较。"));
    return true;
}

// `since` names the earlier list in the title: the user must see which one the default picked.
ChangesWindow* open_changes(QWidget* parent, const QString& station, const std::vector<TrainRecord>& earlier,
                            const QString& since, const TrainList& list)
{
    const std::vector<TrainRecord> later = records_of(list);
    auto* window = new ChangesWindow(station, compare_schedules(earlier, later), parent);
    window->show_hours(station_profile(earlier), station_profile(later));
    window->setWindowTitle(QStringLiteral("%1的变化（与%2比较）").arg(station, since));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

QString stored_read_name(const StoredRead& read)
{
    return QStringLiteral("%1 的存档").arg(local_minute(read.last_seen_at));
}

} // namespace

void set_workbook_picker(WorkbookPicker installed)
{
    picker() = std::move(installed);
}

ChangesWindow* compare_with_workbook(QWidget* parent, const QString& station, const TrainList& list)
{
    if (told_no_station(parent, station))
        return nullptr;
    // The main export's file in the working folder is the likeliest earlier list.
    const QString path = pick_workbook(parent, QDir::current().filePath(station + QStringLiteral("_列车信息.xlsx")));
    if (path.isEmpty())
        return nullptr;
    const TrainWorkbook earlier = read_train_workbook(path);
    if (!earlier.ok()) {
        message_box::error(parent, QStringLiteral("错误"), earlier.error);
        return nullptr;
    }
    return open_changes(parent, station, earlier.records, QFileInfo(path).fileName(), list);
}

CompareLauncher::CompareLauncher(QWidget* parent, ArchiveKeeper& archive, TrainList& list,
                                 std::function<Current()> current)
    : QObject(parent), parent_(parent), archive_(archive), list_(list), current_(std::move(current)),
      menu_(new QMenu(parent))
{
    add_to_window(list);
    menu_->setObjectName(QStringLiteral("compare_menu"));
    const auto add = [this](const QString& text, const char* name, auto run) {
        QAction* action = menu_->addAction(text);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, run);
        return action;
    };
    menu_->setDefaultAction(
        add(QStringLiteral("与上次不同的存档比较"), "compare_latest", [this] { compare_with_latest_differing(); }));
    add(QStringLiteral("从存档中选择…"), "compare_stored", [this] { pick_stored_read(); });
    add(QStringLiteral("与工作簿比较…"), "compare_workbook", [this] { compare_with_workbook(); });
    menu_->addSeparator();
    add(QStringLiteral("全网变化…"), "compare_network", [this] { open_network_changes(); });
    add(QStringLiteral("运行图…"), "compare_diagram", [this] { open_diagram(); });
}

void CompareLauncher::add_to_window(TrainList& list)
{
    // The free cell left of 导出, in the row of the buttons that act on the list.
    button_ = place_button(parent_, QStringLiteral("比较…"), "btn_compare", {3, 0, 1, 10, 10, 10, Sticky::SouthEast});
    button_->setMenu(menu_);
    // The same choices in the table's right-click menu: the list against an earlier one, in a window of its own.
    auto* compare = new QAction(QStringLiteral("比较…"), &list);
    compare->setObjectName(QStringLiteral("action_compare"));
    compare->setMenu(menu_);
    list.addAction(compare);
}

void CompareLauncher::add_sweep_entry(std::function<void()> open_sweeps)
{
    QAction* action = menu_->addAction(QStringLiteral("扫描…"));
    action->setObjectName(QStringLiteral("compare_sweep"));
    connect(action, &QAction::triggered, this, std::move(open_sweeps));
}

bool CompareLauncher::station_read() const
{
    return !told_no_station(parent_, current_().station);
}

ChangesWindow* CompareLauncher::compare_with_latest_differing()
{
    if (!station_read())
        return nullptr;
    const Current now = current_();
    QString error;
    const EarlierRead earlier =
        archive_.latest_differing_read(now.station, records_of(list_), now.stored_read_id, error);
    if (earlier.differing)
        return open_changes(parent_, now.station, earlier.differing->records, stored_read_name(earlier.differing->read),
                            list_);
    QString text;
    if (!error.isEmpty())
        text = QStringLiteral("无法读取存档：%1").arg(error);
    else if (earlier.station_stored)
        text = QStringLiteral("存档中没有列车与当前列表不同的“%1”的读取。").arg(now.station);
    else
        text = QStringLiteral("存档中还没有更早的“%1”的读取。").arg(now.station);
    const int choice = message_box::offer(parent_, QStringLiteral("提示"), text,
                                          {QStringLiteral("从存档中选择…"), QStringLiteral("与工作簿比较…")});
    if (choice == 0)
        pick_stored_read();
    else if (choice == 1)
        return compare_with_workbook();
    return nullptr;
}

HistoryWindow* CompareLauncher::pick_stored_read()
{
    if (!station_read())
        return nullptr;
    if (!picker_) {
        picker_ = new HistoryWindow(parent_);
        picker_->setObjectName(QStringLiteral("compare_picker"));
        picker_->setWindowTitle(QStringLiteral("选择要比较的存档"));
        picker_->open_button->setText(QStringLiteral("比较"));
        connect(picker_, &HistoryWindow::open_requested, this, [this](qint64 id) {
            if (compare_with_stored_read(id))
                picker_->close();
        });
    }
    const QString station = current_().station;
    QString error;
    QString notice;
    const std::vector<StoredRead> reads = archive_.reads(error, station, &notice);
    picker_->set_reads(reads, error, notice);
    picker_->show();
    picker_->raise();
    picker_->activateWindow();
    return picker_;
}

ChangesWindow* CompareLauncher::compare_with_stored_read(qint64 id)
{
    if (!station_read())
        return nullptr;
    QString error;
    const std::optional<ArchivedRead> stored = archive_.read(id, error);
    if (!stored) {
        message_box::error(parent_, QStringLiteral("错误"), error);
        return nullptr;
    }
    return open_changes(parent_, current_().station, stored->records, stored_read_name(stored->read), list_);
}

ChangesWindow* CompareLauncher::compare_with_workbook()
{
    return ostrel::compare_with_workbook(parent_, current_().station, list_);
}

NetworkChangesWindow* CompareLauncher::open_network_changes()
{
    // Needs no station read: it compares what sweeps stored.
    auto* window = new NetworkChangesWindow(default_archive_path(), parent_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->compare({}, {});
    return window;
}

DiagramWindow* CompareLauncher::open_diagram()
{
    // Needs no station read either: it draws what a sweep stored.
    return open_diagram_window(parent_, archive_);
}

} // namespace ostrel
