// SPDX-License-Identifier: MIT
#include "window/changes_window.h"

#include "compare/change_table.h"
#include "compare/changes_export.h"
#include "export/exporter.h"
#include "window/export_outcome.h"
#include "window/hour_comparison_chart.h"
#include "window/readable_colors.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// Where an item keeps the index of its kind, for tinting and filtering.
constexpr int kKindRole = Qt::UserRole;

} // namespace

ChangesWindow::ChangesWindow(const QString& station, ScheduleComparison comparison, QWidget* parent)
    : QWidget(parent, Qt::Window), station_(station), comparison_(std::move(comparison))
{
    setObjectName(QStringLiteral("changes_window"));
    setWindowTitle(QStringLiteral("%1的变化").arg(station));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    counts_label_ = new QLabel(QString::fromStdString(counts_line(comparison_.counts)), this);
    counts_label_->setObjectName(QStringLiteral("changes_counts"));
    counts_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(counts_label_, 1);
    auto* filter_label = new QLabel(QStringLiteral("显示:"), this);
    filter_ = new QComboBox(this);
    filter_->setObjectName(QStringLiteral("changes_filter"));
    filter_label->setBuddy(filter_);
    filter_->addItem(QStringLiteral("全部"));
    for (std::size_t kind = 0; kind < kChangeKindCount; ++kind)
        filter_->addItem(QString::fromUtf8(change_kind_name(static_cast<ChangeKind>(kind))));
    top->addWidget(filter_label);
    top->addWidget(filter_);
    layout->addLayout(top);
    hours_chart = new HourComparisonChart(this);
    layout->addWidget(hours_chart);

    table_ = new QTreeWidget(this);
    table_->setObjectName(QStringLiteral("changes_table"));
    table_->setRootIsDecorated(false);
    table_->setUniformRowHeights(true);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(table_, 1);

    export_button_ = new QPushButton(QStringLiteral("导出"), this);
    export_button_->setObjectName(QStringLiteral("changes_export"));
    export_button_->setAutoDefault(false);
    layout->addWidget(export_button_, 0, Qt::AlignRight);

    fill_table();
    connect(filter_, &QComboBox::currentIndexChanged, this, [this](int index) {
        show_kind(index <= 0 ? std::nullopt : std::optional(static_cast<ChangeKind>(index - 1)));
    });
    connect(export_button_, &QPushButton::clicked, this, &ChangesWindow::export_changes_workbook);
    resize(1000, 600);
}

void ChangesWindow::fill_table()
{
    QStringList headings;
    for (const std::string& heading : change_headings())
        headings.append(QString::fromStdString(heading));
    table_->setHeaderLabels(headings);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(comparison_.changes.size()));
    for (const TrainChange& change : comparison_.changes) {
        QStringList texts;
        for (const std::string& cell : change_row(change))
            texts.append(QString::fromStdString(cell));
        auto* item = new QTreeWidgetItem(texts);
        item->setData(0, kKindRole, static_cast<int>(change.kind));
        items.append(item);
    }
    table_->addTopLevelItems(items);
    apply_tints();
    for (int column = 0; column < table_->columnCount(); ++column)
        table_->resizeColumnToContents(column);
}

void ChangesWindow::apply_tints()
{
    // The window's own palette: when it changes, the table's follows only after this window is told.
    const QPalette& palette = this->palette();
    for (int row = 0; row < table_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = table_->topLevelItem(row);
        const QBrush tint(change_tint(palette, item->data(0, kKindRole).toInt()));
        for (int column = 0; column < table_->columnCount(); ++column)
            item->setBackground(column, tint);
    }
}

void ChangesWindow::changeEvent(QEvent* event)
{
    // A theme switched between light and dark: tints follow the new base colour.
    if (event->type() == QEvent::PaletteChange && table_)
        apply_tints();
    QWidget::changeEvent(event);
}

void ChangesWindow::show_hours(const StationProfile& earlier, const StationProfile& later)
{
    hours_chart->set_profiles(earlier, later);
}

void ChangesWindow::show_kind(std::optional<ChangeKind> kind)
{
    const int wanted = kind ? static_cast<int>(*kind) : -1;
    if (filter_->currentIndex() != wanted + 1)
        filter_->setCurrentIndex(wanted + 1);
    for (int row = 0; row < table_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = table_->topLevelItem(row);
        item->setHidden(wanted >= 0 && item->data(0, kKindRole).toInt() != wanted);
    }
}

void ChangesWindow::export_changes_workbook()
{
    tell_export_outcome(this,
                        guarded_export([this] { return export_changes(QDir::currentPath(), station_, comparison_); }));
}

} // namespace ostrel
