// SPDX-License-Identifier: MIT
#include "window/summary_line.h"

namespace ostrel {

SummaryLine::SummaryLine(QWidget* parent) : QLabel(parent) {}

void SummaryLine::forget_list()
{
    counts_.reset();
    clear();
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
    setText((std::size_t(shown) < counts_->total ? QStringLiteral("显示%1/").arg(shown) + counts : counts) +
            source_note_ + note);
}

} // namespace ostrel
