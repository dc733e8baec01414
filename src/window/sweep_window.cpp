// SPDX-License-Identifier: MIT
#include "window/sweep_window.h"

#include "archive/archive_keeper.h"
#include "window/message_box.h"
#include "window/sweep_form.h"
#include "window/sweep_progress_panel.h"
#include "window/sweep_runner.h"
#include "window/sweeps_list.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace ostrel {

// Joins the form, the progress panel and the list of sweeps into one window and starts runs from
// them. A new sweep, a resumed one and a retry all come to start(), which checks for a run under
// way and for an archive before it hands the runner an order. The runner's signals then set the
// form busy or idle and have the list read again. Problems from the form and the list appear in
// the progress panel's message.
SweepWindow::SweepWindow(SweepRunner& runner, ArchiveKeeper& archive, QString archive_path, QString source_url,
                         QWidget* parent)
    : QWidget(parent, Qt::Window), runner_(runner), archive_(archive), archive_path_(std::move(archive_path)),
      source_url_(std::move(source_url))
{
    setObjectName(QStringLiteral("sweep_window"));
    setWindowTitle(QStringLiteral("扫描"));
    form = new SweepForm(this);
    progress = new SweepProgressPanel(runner_, this);
    list = new SweepsList(archive_, archive_path_, this);
    auto* top = new QSplitter(Qt::Horizontal, this);
    top->addWidget(form);
    top->addWidget(progress);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top, 3);
    layout->addWidget(list, 2);
    resize(960, 720);

    connect(form, &SweepForm::start_requested, this, &SweepWindow::start_new);
    connect(form, &SweepForm::problem, this, &SweepWindow::show_problem);
    connect(list, &SweepsList::problem, this, &SweepWindow::show_problem);
    connect(list, &SweepsList::changed, form, &SweepForm::set_sweeps);
    connect(list, &SweepsList::resume_requested, this, &SweepWindow::resume);
    // The name is asked for at the click, so the retry goes to the sweep the runner held last.
    connect(progress, &SweepProgressPanel::retry_requested, this, [this] { resume(runner_.name()); });
    connect(&runner_, &SweepRunner::began, this, [this] {
        form->set_busy(true);
        refresh();
    });
    // A refusal and an end leave the window in the same state, so they share this.
    const auto idle = [this] {
        form->set_busy(false);
        refresh();
    };
    connect(&runner_, &SweepRunner::refused, this, idle);
    connect(&runner_, &SweepRunner::ended, this, idle);
    connect(&runner_, &SweepRunner::progressed, this,
            [this](const SweepFigures& figures) { list->show_progress(runner_.name(), figures); });
    connect(&archive_, &ArchiveKeeper::known_stations_found, form, &SweepForm::set_known_stations);
}

void SweepWindow::open(const QString& home_station)
{
    form->set_home_station(home_station);
    show();
    raise();
    activateWindow();
    // The list has to be fresh before interrupted() is asked below, or the offer could rest on an
    // old state.
    refresh();
    archive_.fetch_known_stations();
    if (offered_ || runner_.running())
        return;
    const std::optional<SweepRow> left = list->interrupted();
    if (!left)
        return;
    // Set before the question, so that opening the window again while it stands does not ask
    // twice. Without an interrupted sweep the flag stays unset, and a later opening may still
    // offer one.
    offered_ = true;
    list->select(left->info.name);
    const int choice = message_box::offer(this, QStringLiteral("继续扫描"),
                                          QStringLiteral("扫描“%1”上次没有做完：已读%2站，还有%3站未读。要继续吗？")
                                              .arg(left->info.name)
                                              .arg(left->info.done)
                                              .arg(left->info.pending + left->info.failed),
                                          {QStringLiteral("继续")});
    // 0 is the first and only button offered; any other answer leaves the sweep as it is.
    if (choice == 0)
        resume(left->info.name);
}

void SweepWindow::refresh()
{
    QString error;
    list->refresh(error);
    // A failed read is told but does not stop the caller, so start() still goes on to its own
    // checks.
    if (!error.isEmpty())
        show_problem(QStringLiteral("无法读出存档中的扫描：%1").arg(error));
}

void SweepWindow::start_new()
{
    const QStringList stations = form->stations();
    const bool known = std::any_of(list->rows().begin(), list->rows().end(),
                                   [name = form->name()](const SweepRow& row) { return row.info.name == name; });
    // An empty list is enough for a name already in the archive, as its stations are stored there;
    // only a new sweep needs some.
    if (stations.isEmpty() && !known) {
        show_problem(QStringLiteral("请列出要扫描的车站，或勾选从本站发现"));
        return;
    }
    start(form->name(), stations);
}

void SweepWindow::resume(const QString& name)
{
    // No stations are added, but the delay, discovery and station limit are still those set in the
    // form now.
    start(name, {});
}

void SweepWindow::start(const QString& name, const QStringList& stations)
{
    // The runner counts as running from the moment it is asked, so this also holds before began()
    // has made the form busy.
    if (runner_.running()) {
        show_problem(QStringLiteral("扫描“%1”正在进行；一次只做一个扫描").arg(runner_.name()));
        return;
    }
    // Read again just now: another process may have begun the sweep since the list was read.
    refresh();
    if (archive_path_.isEmpty()) {
        show_problem(QStringLiteral("扫描要存档，而存档已由 OSTREL_ARCHIVE=off 关闭"));
        return;
    }
    // Shown before the order is given, so that began() finds this text and replaces it, while a
    // notice that came in between is kept.
    progress->show_message(SweepProgressPanel::starting_message(name));
    SweepOrder order{archive_path_, name, stations, form->settings()};
    order.settings.source_url = source_url_;
    runner_.start(order);
}

void SweepWindow::show_problem(const QString& message)
{
    progress->show_message(message);
}

} // namespace ostrel
