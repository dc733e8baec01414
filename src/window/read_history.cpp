// SPDX-License-Identifier: MIT
#include "window/read_history.h"

#include "archive/archive_keeper.h"
#include "window/grid_cell.h"
#include "window/history_window.h"
#include "window/message_box.h"

#include <QPushButton>

namespace ostrel {

ReadHistory::ReadHistory(QWidget* root, ArchiveKeeper& archive) : QObject(root), root_(root), archive_(archive)
{
    button = place_button(root, QStringLiteral("历史…"), "btn_history", {0, 3, 1, 10, 5, 5, Sticky::West});
}

HistoryWindow* ReadHistory::open()
{
    // Connected only when the window is made: connecting on each open would make one choice run
    // show_read several times.
    if (!window_) {
        window_ = new HistoryWindow(root_);
        connect(window_, &HistoryWindow::open_requested, this, &ReadHistory::show_read);
    }
    QString error;
    QString notice;
    // Queried again on each open, so a reused window also lists reads stored since; a failure goes
    // to the window as text, and it still opens.
    const std::vector<StoredRead> reads = archive_.reads(error, {}, &notice);
    window_->set_reads(reads, error, notice);
    window_->show();
    window_->raise();
    window_->activateWindow();
    return window_;
}

void ReadHistory::show_read(qint64 id)
{
    QString error;
    const std::optional<ArchivedRead> stored = archive_.read(id, error);
    // Returning before the signal leaves the list in view untouched when the read fails.
    if (!stored) {
        message_box::information(root_, QStringLiteral("错误"), error);
        return;
    }
    emit read_chosen(*stored, QStringLiteral("（%1 的存档）").arg(local_minute(stored->read.last_seen_at)));
}

} // namespace ostrel
