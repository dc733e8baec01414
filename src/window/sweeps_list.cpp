// SPDX-License-Identifier: MIT
#include "window/sweeps_list.h"

#include "archive/archive_keeper.h"
#include "route_lookup/stored_routes.h"
#include "sweep/sweep_lock.h"
#include "window/diagram_launcher.h"
#include "window/diagram_window.h"
#include "window/message_box.h"
#include "window/network_changes_window.h"
#include "window/route_window.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTreeWidget>
#include <set>

namespace ostrel {

namespace {

// Lists an archive's sweeps in a table and acts on the one selected. refresh reads the sweeps into
// rows_, show_rows makes one table item per row in the same order, and selected turns the current
// item back into a row by its index, so table and rows_ must stay in step. selection_changed then
// sets which controls work for that row. Between reads, show_progress rewrites table cells alone
// and leaves rows_ as last read.
QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* made = new QPushButton(text, parent);
    made->setObjectName(QLatin1String(name));
    // Inside a dialog Enter could otherwise press one of these buttons, while the train number
    // field acts on Enter itself through returnPressed.
    made->setAutoDefault(false);
    return made;
}

QString how_far(const SweepInfo& sweep)
{
    if (sweep.finished_at.isValid())
        return local_minute(sweep.finished_at);
    // Multiplied before dividing so the fraction is not lost, and in qint64 so the product cannot
    // overflow an int: 37 of 120 stations gives 3700 / 120 = 30. A sweep without stations shows 0
    // instead of dividing by zero.
    const int percent = sweep.stations > 0 ? int(qint64(sweep.done) * 100 / sweep.stations) : 0;
    return QStringLiteral("未完成（%1%）").arg(percent);
}

QString who_runs(const SweepRow& row)
{
    if (!row.running_in)
        return {};
    // running_in holds a process id, so a run in this process is told apart from one in another,
    // whose number is shown.
    if (*row.running_in == QCoreApplication::applicationPid())
        return QStringLiteral("本窗口进行中");
    return QStringLiteral("进程号%1进行中").arg(*row.running_in);
}

} // namespace

SweepsList::SweepsList(ArchiveKeeper& archive, QString archive_path, QWidget* parent)
    : QGroupBox(QStringLiteral("所有扫描"), parent), archive_(archive), archive_path_(std::move(archive_path))
{
    setObjectName(QStringLiteral("sweeps_list"));
    table_ = new QTreeWidget(this);
    table_->setObjectName(QStringLiteral("sweeps_table"));
    table_->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("开始"), QStringLiteral("结束"),
                             QStringLiteral("车站数"), QStringLiteral("已读"), QStringLiteral("失败"),
                             QStringLiteral("未读"), QStringLiteral("状态")});
    table_->setRootIsDecorated(false);
    table_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    resume_ = button(QStringLiteral("继续"), "sweeps_resume", this);
    train_no_ = new QLineEdit(this);
    train_no_->setObjectName(QStringLiteral("sweeps_train_no"));
    train_no_->setPlaceholderText(QStringLiteral("车次"));
    train_no_->setAccessibleName(QStringLiteral("车次"));
    train_no_->setMaximumWidth(120);
    // The completer starts with an empty model; load_train_numbers fills it when the user first
    // types with a sweep chosen.
    train_completer_ = new QCompleter(new QStringListModel(this), this);
    train_completer_->setCaseSensitivity(Qt::CaseInsensitive);
    train_no_->setCompleter(train_completer_);
    route_ = button(QStringLiteral("车次经停…"), "sweeps_route", this);
    network_ = button(QStringLiteral("全网变化…"), "sweeps_network", this);
    diagram_ = button(QStringLiteral("运行图…"), "sweeps_diagram", this);
    delete_ = button(QStringLiteral("删除扫描"), "sweeps_delete", this);

    auto* actions = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{resume_, train_no_, route_, network_, diagram_})
        actions->addWidget(widget);
    actions->addStretch();
    actions->addWidget(delete_);
    auto* grid = new QGridLayout(this);
    grid->addWidget(table_, 0, 0);
    grid->addLayout(actions, 1, 0);

    connect(table_, &QTreeWidget::itemSelectionChanged, this, &SweepsList::selection_changed);
    connect(resume_, &QPushButton::clicked, this, [this] {
        if (const std::optional<SweepRow> row = selected())
            emit resume_requested(row->info.name);
    });
    // textEdited fires for the user's typing and not for setText, so text set by code does not
    // start a read of the archive.
    connect(train_no_, &QLineEdit::textEdited, this, &SweepsList::load_train_numbers);
    // Numbers are stored in capitals; "g1" typed is G1.
    const auto open_typed = [this] { open_route(train_no_->text().trimmed().toUpper()); };
    connect(route_, &QPushButton::clicked, this, open_typed);
    connect(train_no_, &QLineEdit::returnPressed, this, open_typed);
    connect(network_, &QPushButton::clicked, this, &SweepsList::open_network_changes);
    connect(diagram_, &QPushButton::clicked, this, &SweepsList::open_diagram);
    connect(delete_, &QPushButton::clicked, this, &SweepsList::delete_selected);
    // Nothing is selected yet, so this starts the buttons and the number field disabled.
    selection_changed();
}

// Returns a reference to rows_ itself, whose contents the next refresh replaces; a caller that
// needs the rows longer must copy them.
const std::vector<SweepRow>& SweepsList::refresh(QString& error)
{
    std::vector<SweepInfo> sweeps;
    archive_.with_archive([&](Archive& archive, QString& failure) { sweeps = archive.sweeps(failure); }, error);
    // Taken before rows_ is cleared, because selected looks the row up there. The name is kept
    // instead of the index, as a sweep may stand at another index after the read.
    const std::optional<QString> chosen = selected() ? std::optional(selected()->info.name) : std::nullopt;
    rows_.clear();
    // The lock's holder is looked up once for each sweep here, so running_in is only as fresh as
    // the last refresh.
    for (SweepInfo& sweep : sweeps)
        rows_.push_back({std::move(sweep), SweepLock::holder(archive_path_, sweep.id)});
    show_rows();
    if (chosen)
        select(*chosen);
    // Sent after the selection is restored, so a slot that calls selected gets the row the user
    // had chosen, if it is still listed.
    emit changed(rows_);
    return rows_;
}

// Walks rows_ from the back, so of several matches the one listed last is returned.
std::optional<SweepRow> SweepsList::interrupted() const
{
    for (auto row = rows_.rbegin(); row != rows_.rend(); ++row) {
        // Needs something left to read: 48 done, 2 failed and 0 pending still qualifies, since 0 +
        // 2 > 0, while a sweep with nothing pending or failed is passed over even without a finish
        // time.
        if (!row->info.finished_at.isValid() && !row->running_in && row->info.pending + row->info.failed > 0)
            return *row;
    }
    return std::nullopt;
}

void SweepsList::show_rows()
{
    table_->clear();
    for (const SweepRow& row : rows_) {
        const SweepInfo& sweep = row.info;
        auto* item =
            new QTreeWidgetItem(table_, {sweep.name, local_minute(sweep.started_at), how_far(sweep),
                                         QString::number(sweep.stations), QString::number(sweep.done),
                                         QString::number(sweep.failed), QString::number(sweep.pending), who_runs(row)});
        for (int column = 3; column <= 6; ++column)
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Runs once the table matches rows_ again. Clearing the table dropped the selection, so the
    // controls are disabled until a row is selected.
    selection_changed();
}

// Making an item current also selects it, which runs selection_changed. A name not in the table
// leaves the selection as it was.
void SweepsList::select(const QString& name)
{
    for (int index = 0; index < table_->topLevelItemCount(); ++index) {
        if (table_->topLevelItem(index)->text(0) == name)
            table_->setCurrentItem(table_->topLevelItem(index));
    }
}

// Changes the cells from the finish column to the unread count, and does nothing for a name not
// listed. With 200 stations, 50 done and 4 failed, the row shows 25% and 146 unread. Since rows_
// is not touched, selected and the enabled buttons still follow the figures of the last refresh.
void SweepsList::show_progress(const QString& name, const SweepFigures& figures)
{
    const QList<QTreeWidgetItem*> found = table_->findItems(name, Qt::MatchExactly, 0);
    if (found.isEmpty())
        return;
    QTreeWidgetItem* item = found.first();
    const int percent = figures.total > 0 ? int(qint64(figures.done) * 100 / figures.total) : 0;
    const QStringList cells = {QStringLiteral("未完成（%1%）").arg(percent), QString::number(figures.total),
                               QString::number(figures.done), QString::number(figures.failed),
                               QString::number(std::max(0, figures.total - figures.done - figures.failed))};
    // cells begins at table column 2, hence the shift: cells[0] goes to the finish column and
    // cells[4] to the unread count in column 6.
    for (int column = 2; column <= 6; ++column)
        item->setText(column, cells[column - 2]);
}

// Returns a copy, so a caller can go on using the row after refresh has rebuilt rows_.
std::optional<SweepRow> SweepsList::selected() const
{
    QTreeWidgetItem* item = table_->currentItem();
    // An item can stay current after it is deselected, for example by a Ctrl-click, so being
    // current is not enough.
    if (!item || !item->isSelected())
        return std::nullopt;
    const int index = table_->indexOfTopLevelItem(item);
    if (index < 0 || std::size_t(index) >= rows_.size())
        return std::nullopt;
    return rows_[std::size_t(index)];
}

void SweepsList::selection_changed()
{
    const std::optional<SweepRow> row = selected();
    // A sweep someone runs is resumed, or deleted, once that run ends.
    const bool idle = row && !row->running_in;
    // idle is false without a row, so row is not dereferenced then. A finished sweep with 3 failed
    // stations can be resumed, one with none cannot.
    resume_->setEnabled(idle && (!row->info.finished_at.isValid() || row->info.failed > 0));
    delete_->setEnabled(idle);
    // These only read what is stored, so they work during a run too, provided at least one station
    // was done at the last refresh.
    for (QWidget* widget : std::initializer_list<QWidget*>{train_no_, route_, network_, diagram_})
        widget->setEnabled(row && row->info.done > 0);
}

void SweepsList::load_train_numbers()
{
    const std::optional<SweepRow> row = selected();
    // Reading the calls of a whole sweep on each keystroke would be wasteful, so further typing
    // with the same sweep chosen stops here.
    if (!row || numbers_of_ == row->info.id)
        return;
    numbers_of_ = row->info.id;
    // A train calls at many stations; the set keeps its number once and puts the numbers in order.
    std::set<std::string> numbers;
    QString error;
    archive_.with_archive(
        [&](Archive& archive, QString& failure) {
            for (const StationCall& call : archive.sweep_calls(row->info.id, {}, failure))
                numbers.insert(call.record.train_no);
        },
        error);
    QStringList offered;
    for (const std::string& number : numbers)
        offered.append(QString::fromStdString(number));
    static_cast<QStringListModel*>(train_completer_->model())->setStringList(offered);
}

RouteWindow* SweepsList::open_route(const QString& train_no)
{
    const std::optional<SweepRow> row = selected();
    if (!row || train_no.isEmpty())
        return nullptr;
    std::optional<Route> route;
    QString error;
    archive_.with_archive(
        [&](Archive& archive, QString& failure) {
            route = StoredRoutes(archive, row->info).route(train_no.toStdString(), failure);
        },
        error);
    // The window opens even when no route was found or the read failed; show_route is given the
    // empty route and the error to present.
    auto* window = new RouteWindow(this);
    // The window deletes itself on closing, so the returned pointer must not be used after that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show_route(train_no, route, row->info.name, {}, error);
    window->show();
    return window;
}

NetworkChangesWindow* SweepsList::open_network_changes()
{
    const std::optional<SweepRow> row = selected();
    if (!row)
        return nullptr;
    // Against the finished sweep begun before it: the change the user most likely asks about.
    QString earlier;
    // Stops at the chosen row, so the last match above it remains. With A finished, B unfinished
    // and C chosen, C is compared with A. When no row matches, earlier stays empty.
    for (const SweepRow& other : rows_) {
        if (other.info.id == row->info.id)
            break;
        if (other.info.finished_at.isValid() && other.info.done > 0)
            earlier = other.info.name;
    }
    auto* window = new NetworkChangesWindow(archive_path_, this);
    // With a parent and no window flag, a plain widget would be drawn inside this list.
    window->setWindowFlag(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->compare(earlier, row->info.name);
    return window;
}

DiagramWindow* SweepsList::open_diagram()
{
    const std::optional<SweepRow> row = selected();
    if (!row)
        return nullptr;
    DiagramWindow* window = open_diagram_window(this, archive_);
    window->set_sweep(row->info.name);
    return window;
}

bool SweepsList::delete_selected()
{
    const std::optional<SweepRow> row = selected();
    // Checked here as well as through the disabled button, because the method is public and can be
    // called directly.
    if (!row || row->running_in)
        return false;
    if (!message_box::question(this, QStringLiteral("删除扫描"),
                               QStringLiteral("删除扫描“%1”？\n它读到的%2站仍留在存档中，历史与比较照常可用；"
                                              "只删去这次扫描的记录（车站清单与进度）。")
                                   .arg(row->info.name)
                                   .arg(row->info.done)))
        return false;
    QString error;
    archive_.with_archive([&](Archive& archive, QString& failure) { archive.delete_sweep(row->info.id, failure); },
                          error);
    if (!error.isEmpty()) {
        emit problem(QStringLiteral("无法删除扫描“%1”：%2").arg(row->info.name, error));
        return false;
    }
    // Reads the list again without the deleted sweep, which also emits changed to listeners.
    refresh(error);
    return true;
}

} // namespace ostrel
