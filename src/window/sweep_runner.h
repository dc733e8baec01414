// SPDX-License-Identifier: MIT
#pragma once

#include "archive/archive.h"
#include "sweep/sweep.h"

#include <QObject>
#include <QThread>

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

signals:
    void began(const SweepInfo& sweep);
    void refused(const QString& message);
    // At most once per turn of the window's event loop, however fast the sweep goes.
    void progressed(const SweepFigures& figures);
    void station_failed(const QString& station, const QString& reason);
    // The site asking to wait, or a failure that stops nothing.
    void told(const QString& message);
    // How the run ended, in a sentence for the user.
    void ended(const SweepEnd& end, const QString& message);

private:
    class Worker;

    void take_figures();

    QThread thread_;
    Worker* worker_;
    bool running_ = false;
    QString name_;
    SweepFigures figures_;
};

// The sentence the window shows for the way a run ended.
QString sweep_end_message(const QString& name, const SweepEnd& end);

} // namespace ostrel
