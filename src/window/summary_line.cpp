// SPDX-License-Identifier: MIT
#include "window/summary_line.h"

namespace ostrel {

// Joins two independent texts in one label: the list's counts and the sweep's words. After
// forget_list, set_counts must come before show_counts, which otherwise does nothing; the sweep's
// words stay through both.
SummaryLine::SummaryLine(QWidget* parent) : QLabel(parent) {}

void SummaryLine::forget_list()
{
    counts_.reset();
    list_text_.clear();
    show_text();
}

void SummaryLine::show_counts(int shown, const QString& note)
{
    if (!counts_)
        return;
    const QString counts = QStringLiteral("共%1趟：始发%2，终到%3，过路%4")
                               .arg(counts_->total)
                               .arg(counts_->starting)
                               .arg(counts_->ending)
                               .arg(counts_->passing);
    // With 120 trains in all, 30 shown gives “显示30/共120趟…”, while 120 shown drops the prefix.
    list_text_ = (std::size_t(shown) < counts_->total ? QStringLiteral("显示%1/").arg(shown) + counts : counts) +
                 source_note_ + note;
    show_text();
}

void SummaryLine::set_sweep(const QString& words)
{
    sweep_ = words;
    show_text();
}

void SummaryLine::show_text()
{
    // The separator is used only between two non-empty texts, so neither part alone gets a stray
    // “；”.
    if (list_text_.isEmpty() || sweep_.isEmpty())
        setText(list_text_ + sweep_);
    else
        setText(list_text_ + QStringLiteral("；") + sweep_);
}

} // namespace ostrel
