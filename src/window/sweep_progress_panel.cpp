// SPDX-License-Identifier: MIT
#include "window/sweep_progress_panel.h"

#include "sweep/sweep_figures_text.h"
#include "window/sweep_runner.h"

#include <QAccessible>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

namespace ostrel {

// Shows the run of a SweepRunner and hands the user's wishes back to it. The runner's signals
// drive the panel: a beginning clears the failures and opens the buttons, figures move the bar and
// the line of numbers, and a refusal and an end both close the run through ended(). A click on
// pause only asks; the button changes its text when figures come back saying that the sweep is
// paused. Retrying leaves as a signal, since starting a run is the window's part.
SweepProgressPanel::SweepProgressPanel(SweepRunner& runner, QWidget* parent)
    : QGroupBox(QStringLiteral("进度"), parent), runner_(runner)
{
    setObjectName(QStringLiteral("sweep_progress_panel"));
    auto* grid = new QGridLayout(this);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("sweep_progress"));
    // In hundredths: the bar tells assistive technology of each change in its value, a hundred at most in a sweep.
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setAccessibleName(QStringLiteral("扫描进度"));
    figures_ = new QLabel(this);
    figures_->setObjectName(QStringLiteral("sweep_figures"));
    // A fixed name: the label's text changes at every station, and a screen reader would read each change.
    figures_->setAccessibleName(QStringLiteral("扫描数字"));
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("sweep_message"));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pause_ = new QPushButton(QStringLiteral("暂停"), this);
    pause_->setObjectName(QStringLiteral("sweep_pause"));
    stop_ = new QPushButton(QStringLiteral("停止"), this);
    stop_->setObjectName(QStringLiteral("sweep_stop"));
    failed_ = new QTreeWidget(this);
    failed_->setObjectName(QStringLiteral("sweep_failed"));
    failed_->setHeaderLabels({QStringLiteral("失败的车站"), QStringLiteral("原因")});
    // The rows have no children, so no room is kept for expanding arrows.
    failed_->setRootIsDecorated(false);
    failed_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    retry_ = new QPushButton(QStringLiteral("重试失败的"), this);
    retry_->setObjectName(QStringLiteral("sweep_retry"));
    // Nothing runs yet; began() opens pause and stop, and ended() opens retry when there are
    // failures.
    for (QPushButton* made : {pause_, stop_, retry_}) {
        made->setAutoDefault(false);
        made->setEnabled(false);
    }
    grid->addWidget(bar_, 0, 0, 1, 3);
    grid->addWidget(figures_, 1, 0, 1, 3);
    grid->addWidget(message_, 2, 0, 1, 3);
    grid->addWidget(pause_, 3, 0);
    grid->addWidget(stop_, 3, 1);
    grid->addWidget(failed_, 4, 0, 1, 3);
    grid->addWidget(retry_, 5, 2, Qt::AlignRight);
    // The last column takes the spare width, which keeps pause and stop side by side on the left.
    grid->setColumnStretch(2, 1);

    // One button does both: paused_ holds what the last figures reported, not what was last
    // clicked.
    connect(pause_, &QPushButton::clicked, this, [this] {
        if (paused_)
            runner_.proceed();
        else
            runner_.pause();
    });
    connect(stop_, &QPushButton::clicked, &runner_, &SweepRunner::stop);
    connect(retry_, &QPushButton::clicked, this, &SweepProgressPanel::retry_requested);
    connect(&runner_, &SweepRunner::began, this, &SweepProgressPanel::began);
    connect(&runner_, &SweepRunner::progressed, this, &SweepProgressPanel::show_figures);
    connect(&runner_, &SweepRunner::station_failed, this, &SweepProgressPanel::add_failure);
    connect(&runner_, &SweepRunner::told, this, &SweepProgressPanel::show_message);
    connect(&runner_, &SweepRunner::refused, this, &SweepProgressPanel::ended);
    // The end's details are dropped because the message already puts them into a sentence, so a
    // refusal and an end can share one slot.
    connect(&runner_, &SweepRunner::ended, this, [this](const SweepEnd&, const QString& message) { ended(message); });
}

// began() compares the label with this exact text, so whoever announces a start has to build the
// message here.
QString SweepProgressPanel::starting_message(const QString& name)
{
    return QStringLiteral("正在开始扫描“%1”…").arg(name);
}

// For example "12/300站", then the pace, then "北京（已暂停）". The last arg() fills its three places in
// one pass, so a percent sign in a station's name is not taken for a place to fill.
QString SweepProgressPanel::figures_line(const SweepFigures& figures)
{
    return QStringLiteral("%1/%2站  %3  %4%5")
        .arg(figures.done)
        .arg(figures.total)
        .arg(sweep_pace(figures), figures.station, figures.paused ? QStringLiteral("（已暂停）") : QString());
}

void SweepProgressPanel::show_message(const QString& message)
{
    message_->setText(message);
    announce(message);
}

void SweepProgressPanel::began()
{
    // What opening the archive said (a damaged file set aside) came before the run began, and stays.
    failed_->clear();
    if (message_->text() == starting_message(runner_.name()))
        message_->setText(QStringLiteral("扫描“%1”进行中").arg(runner_.name()));
    pause_->setEnabled(true);
    stop_->setEnabled(true);
    retry_->setEnabled(false);
    // Makes the first figures of the run be announced at once, however recently something else
    // was.
    announced_.invalidate();
}

void SweepProgressPanel::show_figures(const SweepFigures& figures)
{
    const QString line = figures_line(figures);
    figures_->setText(line);
    // The format holds finished numbers, so the bar shows the counts while its value moves in
    // hundredths.
    bar_->setFormat(QStringLiteral("%1/%2").arg(figures.done).arg(figures.total));
    // Rounded down: 2 of 3 gives 66, and 299 of 300 gives 99. The product is taken in 64 bits, as
    // done * 100 leaves a 32-bit int above 21474836. A total of zero must not be divided by and
    // shows 0.
    bar_->setValue(figures.total > 0 ? int(qint64(figures.done) * 100 / figures.total) : 0);
    // Compared before paused_ is overwritten, so that a pause or its end is announced without
    // waiting for the ten seconds.
    const bool paused_now = figures.paused != paused_;
    paused_ = figures.paused;
    pause_->setText(paused_ ? QStringLiteral("继续") : QStringLiteral("暂停"));
    if (paused_now || !announced_.isValid() || announced_.elapsed() >= kAnnounceEveryMs)
        announce(line);
}

void SweepProgressPanel::ended(const QString& message)
{
    // A run can end while paused; without this the next one would begin with the button saying 继续.
    paused_ = false;
    pause_->setText(QStringLiteral("暂停"));
    pause_->setEnabled(false);
    stop_->setEnabled(false);
    retry_->setEnabled(failed_->topLevelItemCount() > 0);
    message_->setText(message);
    announce(message);
}

void SweepProgressPanel::add_failure(const QString& station, const QString& reason)
{
    // Built with the tree as its parent, the item is added to it and owned by it; clear() in
    // began() deletes it.
    new QTreeWidgetItem(failed_, {station, reason});
}

void SweepProgressPanel::announce(const QString& text)
{
    // Messages restart the clock too, so figures that follow one keep silent for ten seconds
    // unless the pause state changes.
    announced_.start();
    // The description carries what is said; its change is what a screen reader hears.
    figures_->setAccessibleDescription(text);
    QAccessibleEvent event(figures_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace ostrel
