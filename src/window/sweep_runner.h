// SPDX-License-Identifier: MIT
#pragma once

#include "archive/archive.h"
#include "sweep/sweep.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QTimer>

namespace ostrel {

// What the window asks a run of a sweep to do.
struct SweepOrder {
    QString archive_path;
    QString name;
    QStringList stations; // added to the sweep, after those it holds, before it runs
    SweepSettings settings;
};

// The window's sweep: the core and its own connection to the archive on a thread of their own, so that nothing of
// the sweep runs on the window's thread but this wiring. One run at a time; everything it tells comes on the
// window's thread.
class SweepRunner : public QObject {
    Q_OBJECT
public:
    explicit SweepRunner(QObject* parent = nullptr);
    // Stops a run under way, resumably, and waits for it.
    ~SweepRunner() override;

    // began(), or refused() with the reason.
    void start(const SweepOrder& order);
    void pause();
    void proceed();
    // Resumable: every station stored stays done.
    void stop();

    bool running() const { return running_; }
    const QString& name() const { return name_; }
    const SweepFigures& figures() const { return figures_; }

    static constexpr int kShowEveryMs = 100;

signals:
    void began(const SweepInfo& sweep);
    void refused(const QString& message);
    // At most every kShowEveryMs, however fast the sweep goes, and at once when it pauses, continues or ends.
    void progressed(const SweepFigures& figures);
    void station_failed(const QString& station, const QString& reason);
    // The site asking to wait, or a failure that stops nothing.
    void told(const QString& message);
    // How the run ended, in a sentence for the user.
    void ended(const SweepEnd& end, const QString& message);

private:
    class Worker;

    // `now`: shown at once, not held for the next showing.
    void take_figures(bool now = false);
    void show_figures();

    QThread thread_;
    QTimer show_timer_;
    QElapsedTimer shown_;
    Worker* worker_;
    bool running_ = false;
    QString name_;
    SweepFigures figures_;
};

// The sentence the window shows for the way a run ended.
QString sweep_end_message(const QString& name, const SweepEnd& end);

} // namespace ostrel
