// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace ostrel {

class ArchiveKeeper;
class SweepForm;
class SweepProgressPanel;
class SweepRunner;
class SweepsList;

// 扫描: begins, follows and resumes sweeps, and lists every sweep in the archive. Closing it leaves a sweep running;
// the main window's summary line then shows its progress.
class SweepWindow : public QWidget {
    Q_OBJECT
public:
    SweepWindow(SweepRunner& runner, ArchiveKeeper& archive, QString archive_path, QString source_url,
                QWidget* parent = nullptr);

    // Shows the window with the archive's sweeps read again; a sweep left unfinished by an earlier run that nobody
    // runs now is offered for resumption, once a window's life.
    void open(const QString& home_station);
    // The sweep named so, run again: its stations not read yet, and those that failed.
    void resume(const QString& name);
    void start_new();

    SweepForm* form = nullptr;
    SweepProgressPanel* progress = nullptr;
    SweepsList* list = nullptr;

private:
    void refresh();
    void start(const QString& name, const QStringList& stations);
    void show_problem(const QString& message);

    SweepRunner& runner_;
    ArchiveKeeper& archive_;
    QString archive_path_;
    QString source_url_;
    bool offered_ = false;
};

} // namespace ostrel
