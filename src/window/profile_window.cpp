// SPDX-License-Identifier: MIT
#include "window/profile_window.h"

#include "export/exporter.h"
#include "model/qt_text.h"
#include "profile/profile_export.h"
#include "profile/profile_figures.h"
#include "window/export_outcome.h"
#include "window/profile_chart.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// Lays out a station's hourly chart beside a column of text figures and exports the same numbers
// to a workbook. show_list turns the records into one profile, which the chart, the figures and
// the export all use, so the three agree. The records themselves are not kept, and a changed list
// needs another show_list call. The check box drives the chart directly, while a click on an hour
// is passed on as this window's own signal for its owner to act on.
constexpr int kFiguresWidth = 300;

} // namespace

// The Qt::Window flag makes this a separate top-level window even when it has a parent, which
// still owns and deletes it.
ProfileWindow::ProfileWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("profile_window"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    total_label_ = new QLabel(this);
    total_label_->setObjectName(QStringLiteral("profile_total"));
    top->addWidget(total_label_, 1);
    by_kind = new QCheckBox(QStringLiteral("按始发/终到/过路"), this);
    by_kind->setObjectName(QStringLiteral("profile_by_kind"));
    top->addWidget(by_kind);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    chart = new ProfileChart(this);
    middle->addWidget(chart, 1);
    // A busy hour names many trains: the figures scroll rather than stretch the window.
    auto* figures_scroll = new QScrollArea(this);
    figures_scroll->setFrameShape(QFrame::NoFrame);
    figures_scroll->setWidgetResizable(true);
    // The width is fixed and the figure texts wrap, so long ones grow downwards and only vertical
    // scrolling is needed.
    figures_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    figures_scroll->setFixedWidth(kFiguresWidth);
    auto* figures_box = new QWidget(figures_scroll);
    figures_box->setObjectName(QStringLiteral("profile_figures"));
    figures_ = new QGridLayout(figures_box);
    figures_->setContentsMargins(0, 0, 0, 0);
    figures_->setAlignment(Qt::AlignTop);
    // The box gets its layout before being handed over, as QScrollArea requires for the content to
    // show. The scroll area owns the box from here on.
    figures_scroll->setWidget(figures_box);
    middle->addWidget(figures_scroll);
    layout->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("点击柱子，列表只显示这一时段的列车。"), this), 1);
    export_button = new QPushButton(QStringLiteral("导出"), this);
    export_button->setObjectName(QStringLiteral("profile_export"));
    export_button->setAutoDefault(false);
    bottom->addWidget(export_button);
    layout->addLayout(bottom);

    // Only the chart depends on this choice; the figures and the export stay as they are.
    connect(by_kind, &QCheckBox::toggled, chart, &ProfileChart::set_by_kind);
    connect(chart, &ProfileChart::hour_clicked, this, &ProfileWindow::hour_clicked);
    connect(export_button, &QPushButton::clicked, this, &ProfileWindow::export_profile_workbook);
    resize(1000, 420);
}

void ProfileWindow::show_list(const QString& station, const std::vector<TrainRecord>& records)
{
    station_ = station;
    profile_ = station_profile(records);
    setWindowTitle(QStringLiteral("%1的概况").arg(station));
    total_label_->setText(QStringLiteral("%1：共%2趟，每小时的列车").arg(station).arg(profile_.total));
    chart->set_profile(profile_);
    show_figures();
}

// Rebuilds every row from profile_, so show_list has to set the profile before calling this.
void ProfileWindow::show_figures()
{
    // takeAt only detaches the layout item and returns null once the grid is empty. The label
    // belongs to the box, not to the item, so it needs its own delete or old figures would stay on
    // screen.
    while (QLayoutItem* item = figures_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int row = 0;
    for (const ProfileFigure& figure : profile_figures(profile_)) {
        auto* label = new QLabel(qt_text(figure.label), figures_->parentWidget());
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* text = new QLabel(qt_text(figure.text), figures_->parentWidget());
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        figures_->addWidget(label, row, 0);
        // The row advances only here, after both cells are placed, so label and text share a row.
        figures_->addWidget(text, row++, 1);
    }
    figures_->setColumnStretch(1, 1);
}

// The working folder is read when the export runs, not when the window is made.
void ProfileWindow::export_profile_workbook()
{
    tell_export_outcome(this,
                        guarded_export([this] { return export_profile(QDir::currentPath(), station_, profile_); }));
}

} // namespace ostrel
