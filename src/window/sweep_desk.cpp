// SPDX-License-Identifier: MIT
#include "window/sweep_desk.h"

#include "archive/archive.h"
#include "window/compare_launcher.h"
#include "window/message_box.h"
#include "window/route_launcher.h"
#include "window/summary_line.h"
#include "window/sweep_runner.h"
#include "window/sweep_window.h"

namespace ostrel {

// Keeps one sweep runner for the program and tells the rest of the window about it. The runner's
// signals update last_end_ and are passed on as summary_changed, upon which the summary line
// fetches summary() again. open makes the sweep window on first use and reuses it, and may_close
// asks before the program ends and stops a running sweep.
SweepDesk::SweepDesk(QWidget* parent, ArchiveKeeper& archive, QString source_url, std::function<QString()> home_station)
    : QObject(parent), parent_(parent), archive_(archive), source_url_(std::move(source_url)),
      home_station_(std::move(home_station)), runner_(new SweepRunner(this))
{
    connect(runner_, &SweepRunner::began, this, [this] {
        // The words about the previous run must not come back once a new one has begun.
        last_end_.clear();
        emit summary_changed();
    });
    connect(runner_, &SweepRunner::progressed, this, &SweepDesk::summary_changed);
    connect(runner_, &SweepRunner::refused, this, [this](const QString& message) {
        // A refused start is kept like an ended run, so its reason stays in the summary until a
        // run begins.
        last_end_ = message;
        emit summary_changed();
    });
    connect(runner_, &SweepRunner::ended, this, [this](const SweepEnd&, const QString& message) {
        last_end_ = message;
        emit summary_changed();
    });
}

// The window goes first: it listens to the runner.
SweepDesk::~SweepDesk()
{
    // runner_ is a child of this object and is deleted only after this body, by QObject's
    // destructor, so it still exists while the window is torn down.
    delete window_;
}

void SweepDesk::attach(CompareLauncher& compare, RouteLauncher& routes, SummaryLine& summary)
{
    compare.add_sweep_entry([this] { open(); });
    routes.open_sweeps = [this] { open(); };
    // The label is the connection's context, so the lambda is dropped with it. this-> is needed
    // because the parameter summary hides the method.
    connect(this, &SweepDesk::summary_changed, &summary, [this, &summary] { summary.set_sweep(this->summary()); });
}

SweepWindow* SweepDesk::open()
{
    if (!window_)
        window_ = new SweepWindow(*runner_, archive_, default_archive_path(), source_url_, parent_);
    // The home station is asked for at each opening, not only when the window is made.
    window_->open(home_station_().trimmed());
    return window_;
}

bool SweepDesk::running() const
{
    return runner_->running();
}

QString SweepDesk::summary() const
{
    // Only while the sweep window is closed is this the user's one sight of the sweep; shown always, for the same
    // words in both places.
    if (!runner_->running())
        return last_end_;
    // With 120 of 3000 done, 2 failed and the sweep paused, the text ends in “120/3000站，失败2（已暂停）”;
    // without failures or a pause those parts are empty.
    const SweepFigures& figures = runner_->figures();
    return QStringLiteral("扫描“%1”：%2/%3站%4%5")
        .arg(runner_->name())
        .arg(figures.done)
        .arg(figures.total)
        .arg(figures.failed > 0 ? QStringLiteral("，失败%1").arg(figures.failed) : QString(),
             figures.paused ? QStringLiteral("（已暂停）") : QString());
}

// The user is asked in either case. A running sweep is stopped only after a yes; a no returns
// false and leaves it running.
bool SweepDesk::may_close(QWidget* parent)
{
    if (!runner_->running())
        return message_box::question(parent, QStringLiteral("退出程序"), QStringLiteral("确定要退出程序吗？"));
    const SweepFigures& figures = runner_->figures();
    if (!message_box::question(parent, QStringLiteral("退出程序"),
                               QStringLiteral("扫描“%1”正在进行（已读%2/%3站）。退出将停止扫描，已读的车站都已存档，"
                                              "以后可在扫描窗口继续。确定要退出程序吗？")
                                   .arg(runner_->name())
                                   .arg(figures.done)
                                   .arg(figures.total)))
        return false;
    runner_->stop();
    return true;
}

} // namespace ostrel
