// SPDX-License-Identifier: MIT
#include "window/sweep_runner.h"

#include "fetch/network_page_fetcher.h"
#include "lookup/fetch_failure.h"
#include "sweep/sweep_lock.h"

#include <QMutex>
#include <atomic>

namespace ostrel {

// Runs sweeps on a thread of their own and brings what they tell back to the window's thread.
// SweepRunner posts calls to the Worker, which holds the archive, the lock and the sweep during a
// run and answers through queued signals. A run opens the archive, takes the lock, adds the
// stations, prepares and starts; a refusal or an end lets all of it go again. Figures travel
// differently: the newest are kept under a mutex and only a notice is queued, so the runner
// fetches the latest and limits how often they are shown.
class SweepRunner::Worker : public QObject, public SweepReporter {
    Q_OBJECT
public:
    void run(const SweepOrder& order);
    void pause()
    {
        // Calls are queued and may arrive when no run is open, so the sweep can be null here, as
        // in proceed() and stop().
        if (sweep_)
            sweep_->pause();
    }
    void proceed()
    {
        if (sweep_)
            sweep_->proceed();
    }
    void stop()
    {
        if (sweep_)
            sweep_->stop();
    }
    // Lets the sweep, its lock and its archive go, on this thread.
    void close()
    {
        stop();
        // The sweep goes first because it works on the archive by reference. The lock outlasts it,
        // so no other process can take the sweep while this one still has it open.
        sweep_.reset();
        lock_.reset();
        archive_.reset();
    }
    SweepFigures latest()
    {
        // The flag is cleared under the same mutex as the figures are read, so figures stored
        // after this queue a new notice and none are left untold.
        QMutexLocker locked(&mutex_);
        posted_ = false;
        return latest_;
    }

    void progressed(const SweepFigures& figures) override
    {
        QMutexLocker locked(&mutex_);
        // Overwrites figures not yet fetched: if three stations pass before the window's thread
        // comes round, it sees only the third.
        latest_ = figures;
        // One call waiting on the window's thread at most: a sweep without delay must not flood its queue.
        if (!posted_.exchange(true))
            emit figures_ready();
    }
    void station_read(const QString&, const TrainCounts&) override {}
    void station_failed(const QString& station, const QString& reason) override { emit failed(station, reason); }
    void note(const QString& message) override { emit told(message); }
    void problem(const QString& message) override { emit told(message); }

signals:
    void began(const SweepInfo& sweep);
    void refused(const QString& message);
    void figures_ready();
    void failed(const QString& station, const QString& reason);
    void told(const QString& message);
    void ended(const SweepEnd& end, const QString& message);

private:
    std::optional<SweepInfo> open(const SweepOrder& order, QString& error);
    void refuse(const QString& message)
    {
        // Closed before the signal, so the lock is already free when the window reads the list of
        // sweeps again.
        close();
        emit refused(message);
    }

    // Members are destroyed in reverse order, so the sweep goes before the lock and the archive,
    // the same order as in close().
    std::unique_ptr<Archive> archive_;
    std::unique_ptr<SweepLock> lock_;
    std::unique_ptr<Sweep> sweep_;
    QMutex mutex_;
    SweepFigures latest_;
    // True while a figures_ready() is on its way that latest() has not yet answered.
    std::atomic<bool> posted_ = false;
};

std::optional<SweepInfo> SweepRunner::Worker::open(const SweepOrder& order, QString& error)
{
    QString notice;
    archive_ = Archive::open(order.archive_path, notice);
    if (!archive_) {
        error = notice.isEmpty() ? QStringLiteral("无法打开存档") : notice;
        return std::nullopt;
    }
    // A damaged file was set aside and a new archive begun: the sweep goes on in the new one, and the user is told.
    if (!notice.isEmpty())
        emit told(notice);
    const std::optional<SweepInfo> existing = archive_->sweep_named(order.name, error);
    // No sweep found and a failed read both give an empty result; only `error` tells them apart.
    if (!error.isEmpty()) {
        error = QStringLiteral("无法读出存档：%1").arg(error);
        return std::nullopt;
    }
    // Resuming comes with no stations. An unknown name must stop here, or an empty sweep would be
    // created under it.
    if (!existing && order.stations.isEmpty()) {
        error = QStringLiteral("存档中没有扫描“%1”；开始新的扫描须给出车站").arg(order.name);
        return std::nullopt;
    }
    std::optional<SweepInfo> sweep = existing ? existing : archive_->open_sweep(order.name, error);
    if (!sweep) {
        error = QStringLiteral("无法开始扫描：%1").arg(error);
        return std::nullopt;
    }
    lock_ = std::make_unique<SweepLock>(order.archive_path, sweep->id);
    // The lock needs the sweep's id, so it comes after the sweep is found or made, and before
    // stations are added, so that a sweep another process runs is not changed. On failure the
    // caller's refuse() lets go what was opened.
    if (!lock_->take(sweep->name, error))
        return std::nullopt;
    if (!order.stations.isEmpty() && !archive_->add_sweep_stations(sweep->id, order.stations, error)) {
        error = QStringLiteral("无法把车站加入扫描：%1").arg(error);
        return std::nullopt;
    }
    return sweep;
}

void SweepRunner::Worker::run(const SweepOrder& order)
{
    close();
    QString error;
    const std::optional<SweepInfo> sweep = open(order, error);
    if (!sweep) {
        refuse(error);
        return;
    }
    // A QObject belongs to the thread that makes it, so the sweep is made here, on the worker's
    // thread. The worker passes itself as the reporter, and its overrides turn the sweep's calls
    // into signals.
    sweep_ = std::make_unique<Sweep>(order.settings, *archive_, *sweep, *this,
                                     [](QString&) { return std::make_unique<NetworkPageFetcher>(); });
    if (!sweep_->prepare(error)) {
        refuse(QStringLiteral("无法从存档读出扫描：%1").arg(error));
        return;
    }
    // Connected before start(), so that an end met at once is not missed. The name is captured by
    // value because the end may come after run() has returned.
    connect(sweep_.get(), &Sweep::ended, this, [this, name = sweep->name](const SweepEnd& end) {
        QString message = sweep_end_message(name, end);
        if (archive_ && archive_->damage_met())
            message += QStringLiteral("（存档文件已损坏：下次打开存档时会把它另存，并新建存档）");
        emit ended(end, message);
        // Not inside the sweep's own call: it is let go once that call has returned.
        QMetaObject::invokeMethod(this, &Worker::close, Qt::QueuedConnection);
    });
    // Sent before the sweep starts: queued signals keep their order, so the panel is cleared
    // before the first figures or failures arrive.
    emit began(*sweep);
    sweep_->start();
}

SweepRunner::SweepRunner(QObject* parent) : QObject(parent), worker_(new Worker)
{
    thread_.setObjectName(QStringLiteral("sweep"));
    // An object with a parent cannot be moved to another thread; the worker therefore has none,
    // and the destructor deletes it.
    worker_->moveToThread(&thread_);
    connect(worker_, &Worker::began, this, [this](const SweepInfo& sweep) {
        name_ = sweep.name;
        emit began(sweep);
    });
    connect(worker_, &Worker::refused, this, [this](const QString& message) {
        running_ = false;
        emit refused(message);
    });
    // A lambda, because a pointer to take_figures() would lose its default argument and the signal
    // carries none.
    connect(worker_, &Worker::figures_ready, this, [this] { take_figures(); });
    show_timer_.setSingleShot(true);
    connect(&show_timer_, &QTimer::timeout, this, &SweepRunner::show_figures);
    connect(worker_, &Worker::failed, this, &SweepRunner::station_failed);
    connect(worker_, &Worker::told, this, &SweepRunner::told);
    connect(worker_, &Worker::ended, this, [this](const SweepEnd& end, const QString& message) {
        // Shows the last figures before the end is told, and stops the timer, so no showing comes
        // after ended().
        take_figures(true);
        // Cleared before the signal, so that its receivers already find the runner idle.
        running_ = false;
        emit ended(end, message);
    });
    thread_.start();
}

SweepRunner::~SweepRunner()
{
    // Blocks until the worker's thread has let the sweep, lock and archive go. That thread's event
    // loop must still be running, so this comes before quit().
    QMetaObject::invokeMethod(worker_, &Worker::close, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    // Deleted only after the thread has finished, when none of its events can still be handled.
    delete worker_;
}

void SweepRunner::start(const SweepOrder& order)
{
    if (running_)
        return;
    running_ = true;
    name_ = order.name;
    figures_ = {};
    // The order is captured by value, since the caller's may be gone by the time the worker's
    // thread gets to it.
    QMetaObject::invokeMethod(worker_, [worker = worker_, order] { worker->run(order); });
}

void SweepRunner::pause()
{
    // Queued behind a start() still being handled, so an early pause reaches the sweep after run()
    // has opened it. proceed() and stop() work the same way.
    QMetaObject::invokeMethod(worker_, &Worker::pause);
}

void SweepRunner::proceed()
{
    QMetaObject::invokeMethod(worker_, &Worker::proceed);
}

void SweepRunner::stop()
{
    QMetaObject::invokeMethod(worker_, &Worker::stop);
}

// If figures were shown 40 ms ago, the timer is set for the remaining 60 ms; those arriving
// meanwhile only replace figures_, and the newest are shown when it fires.
void SweepRunner::take_figures(bool now)
{
    const bool paused_before = figures_.paused;
    figures_ = worker_->latest();
    // Without a wait between requests a sweep reads a station every few milliseconds: the window shows its figures
    // a few times a second, so that its thread stays free for the user.
    if (now || figures_.paused != paused_before || !shown_.isValid() || shown_.elapsed() >= kShowEveryMs)
        show_figures();
    else if (!show_timer_.isActive())
        show_timer_.start(int(kShowEveryMs - shown_.elapsed()));
}

void SweepRunner::show_figures()
{
    // A showing made at once also cancels the one held back, which would only repeat it.
    show_timer_.stop();
    shown_.start();
    emit progressed(figures_);
}

QString sweep_end_message(const QString& name, const SweepEnd& end)
{
    switch (end.how) {
    case SweepEnd::How::Finished:
        return QStringLiteral("扫描“%1”已完成：%2站，已读%3，失败%4")
            .arg(name)
            .arg(end.total)
            .arg(end.done)
            .arg(end.failed);
    case SweepEnd::How::Stopped:
        // Failed stations count as unread here: of 100 with 60 read and 5 failed, 40 are left.
        return QStringLiteral("已停止：扫描“%1”已读%2站，未读%3站；点“继续”续扫")
            .arg(name)
            .arg(end.done)
            .arg(end.total - end.done);
    case SweepEnd::How::Unreachable:
        return QStringLiteral("连续%1站无法访问网站，扫描停止；其余%2站未读，稍后点“继续”续扫")
            .arg(kUnreachableStations)
            .arg(end.left);
    case SweepEnd::How::SiteErrors:
        // Both sentences take the count, the detail and the number left in the same order, so one
        // chain of arg() fills either.
        return (end.reached_not
                    ? QStringLiteral("连续%1站无法访问网站或网站只答复错误（最后一站：%2），扫描停止；"
                                     "其余%3站未读，稍后点“继续”续扫")
                    : QStringLiteral("连续%1站网站只答复错误（%2），扫描停止；其余%3站未读，稍后点“继续”续扫"))
            .arg(kUnreachableStations)
            .arg(end.detail)
            .arg(end.left);
    case SweepEnd::How::NotStored:
        return QStringLiteral("%1未存档：%2；扫描停止，腾出空间或换用可写的存档后点“继续”续扫")
            .arg(end.station, end.detail);
    case SweepEnd::How::NotMarked:
        return QStringLiteral("无法在存档中记下%1失败：%2；扫描停止，稍后点“继续”续扫").arg(end.station, end.detail);
    }
    // Reached only by a value outside the cases above; with no default, a compiler can warn of a
    // case not handled.
    return {};
}

} // namespace ostrel

#include "sweep_runner.moc"
