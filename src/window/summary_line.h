// SPDX-License-Identifier: MIT
#pragma once

#include "model/train_summary.h"

#include <QLabel>
#include <optional>

namespace ostrel {

// The footer row's account of the list in view: its trains by type, how many of them the find bar leaves shown,
// where the rows came from when not from the site just now, and any note that follows.
class SummaryLine : public QLabel {
    Q_OBJECT
public:
    explicit SummaryLine(QWidget* parent);

    // A query begins: nothing is counted until a list is shown.
    void forget_list();
    // Follows the counts from the next list on: where its rows came from.
    void set_source_note(const QString& note) { source_note_ = note; }
    void set_counts(const TrainCounts& counts) { counts_ = counts; }
    // Nothing while no list is counted but the sweep's words.
    void show_counts(int shown, const QString& note);
    // The sweep this program runs, in a few words after the list's; empty for none.
    void set_sweep(const QString& words);

private:
    void show_text();

    std::optional<TrainCounts> counts_;
    QString source_note_;
    QString list_text_;
    QString sweep_;
};

} // namespace ostrel
