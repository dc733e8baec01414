// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

namespace ostrel::cli {

// The exit status of a run stopped by Ctrl+C, as shells report a death by SIGINT.
inline constexpr int kInterruptedStatus = 130;

// Ctrl+C, one file per platform. The first one reaches the event loop as interrupted(), so the run stops between
// two files; a second one removes the temporary files being written (export/pending_files.h) and ends the process
// at once with kInterruptedStatus. One watch at a time.
class InterruptWatch : public QObject {
    Q_OBJECT
public:
    explicit InterruptWatch(QObject* parent = nullptr);
    ~InterruptWatch() override;

    // Whether Ctrl+C came, even if the event loop has not delivered interrupted() yet.
    bool requested() const;

signals:
    void interrupted();
};

} // namespace ostrel::cli
