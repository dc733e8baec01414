// SPDX-License-Identifier: MIT
#include "window/network_changes_window.h"

#include "export/exporter.h"
#include "network/network_export.h"
#include "network/network_table.h"
#include "window/export_outcome.h"
#include "window/network_changes_model.h"
#include "window/row_filter_model.h"
#include "window/train_routes_window.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// Left-out stations named in the window before "…"; the tooltip and the workbook name them all.
constexpr int kLeftOutShown = 8;

QString left_out_text(const StationCoverage& coverage)
{
    if (coverage.left_out.empty())
        return {};
    QStringList named;
    for (const LeftOutStation& station : coverage.left_out)
        named.append(QStringLiteral("%1（%2）")
                         .arg(QString::fromStdString(station.station), QString::fromStdString(station.reason)));
    const QString shown = named.mid(0, kLeftOutShown).join(QStringLiteral("、"));
    return QStringLiteral("未比较%1站：%2%3")
        .arg(named.size())
        .arg(shown, named.size() > kLeftOutShown ? QStringLiteral("…") : QString());
}

QString sweep_label(const SweepInfo& sweep)
{
    return QStringLiteral("%1（%2完成）").arg(sweep.name, local_minute(sweep.finished_at));
}

} // namespace

// What the thread hands back: the finished sweeps to pick from, and the report or why there is none.
struct NetworkChangesWindow::Outcome {
    std::vector<SweepInfo> sweeps;
    std::optional<NetworkReport> report;
    QString error;
};

NetworkChangesWindow::NetworkChangesWindow(QString archive_path, QWidget* parent)
    : QWidget(parent, Qt::Window), archive_path_(std::move(archive_path))
{
    setObjectName(QStringLiteral("network_changes_window"));
    setWindowTitle(QStringLiteral("全网变化"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make_picker());
    counts_ = new QLabel(this);
    counts_->setObjectName(QStringLiteral("network_counts"));
    counts_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    left_out_ = new QLabel(this);
    left_out_->setObjectName(QStringLiteral("network_left_out"));
    left_out_->setWordWrap(true);
    layout->addWidget(counts_);
    layout->addWidget(left_out_);

    model_ = new NetworkChangesModel(this);
    model_->set_palette(palette());
    rows_ = new RowFilterModel(this);
    rows_->setSourceModel(model_);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("network_table"));
    table_->setModel(rows_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    layout->addWidget(table_, 1);
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { open_routes(index.row()); });

    export_button_ = new QPushButton(QStringLiteral("导出"), this);
    export_button_->setObjectName(QStringLiteral("network_export"));
    export_button_->setAutoDefault(false);
    export_button_->setEnabled(false);
    layout->addWidget(export_button_, 0, Qt::AlignRight);
    connect(export_button_, &QPushButton::clicked, this, &NetworkChangesWindow::export_workbook);
    resize(1100, 700);
}

QWidget* NetworkChangesWindow::make_picker()
{
    auto* picker = new QWidget(this);
    auto* row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    const auto add_box = [&](const QString& label, const char* name) {
        auto* box = new QComboBox(picker);
        box->setObjectName(QLatin1String(name));
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        auto* buddy = new QLabel(label, picker);
        buddy->setBuddy(box);
        row->addWidget(buddy);
        row->addWidget(box);
        return box;
    };
    earlier_box_ = add_box(QStringLiteral("前一轮:"), "network_earlier");
    later_box_ = add_box(QStringLiteral("后一轮:"), "network_later");
    compare_button_ = new QPushButton(QStringLiteral("比较"), picker);
    compare_button_->setObjectName(QStringLiteral("network_compare"));
    compare_button_->setAutoDefault(false);
    row->addWidget(compare_button_);
    connect(compare_button_, &QPushButton::clicked, this,
            [this] { compare(earlier_box_->currentData().toString(), later_box_->currentData().toString()); });
    progress_ = new QProgressBar(picker);
    progress_->setObjectName(QStringLiteral("network_progress"));
    progress_->setRange(0, 0); // how long each step takes is not known ahead
    progress_->setMaximumWidth(160);
    progress_->hide();
    row->addWidget(progress_);
    status_ = new QLabel(picker);
    status_->setObjectName(QStringLiteral("network_status"));
    row->addWidget(status_, 1);

    filter_ = new QComboBox(picker);
    filter_->setObjectName(QStringLiteral("network_filter"));
    filter_->addItem(QStringLiteral("全部"));
    for (std::size_t change = 0; change < kNetworkChangeCount; ++change)
        filter_->addItem(QString::fromUtf8(network_change_name(static_cast<NetworkChange>(change))));
    auto* filter_label = new QLabel(QStringLiteral("显示:"), picker);
    filter_label->setBuddy(filter_);
    row->addWidget(filter_label);
    row->addWidget(filter_);
    connect(filter_, &QComboBox::currentIndexChanged, this, [this](int index) {
        show_change(index <= 0 ? std::nullopt : std::optional(static_cast<NetworkChange>(index - 1)));
    });
    return picker;
}

NetworkChangesWindow::~NetworkChangesWindow()
{
    if (worker_)
        worker_->wait();
}

void NetworkChangesWindow::compare(const QString& earlier, const QString& later)
{
    if (worker_)
        return;
    compare_button_->setEnabled(false);
    export_button_->setEnabled(false);
    progress_->show();
    status_->setText(QStringLiteral("正在读取扫描…"));
    const auto stage = [this](const QString& text) {
        QMetaObject::invokeMethod(this, [this, text] { status_->setText(text + QStringLiteral("…")); });
    };
    worker_ = QThread::create([this, path = archive_path_, earlier, later, stage] {
        auto outcome = std::make_shared<Outcome>();
        // Opened here: an Archive belongs to the thread that uses it, and a new file is not made just to be empty.
        QString notice;
        std::unique_ptr<Archive> archive = QFileInfo::exists(path) ? Archive::open(path, notice) : nullptr;
        if (!archive) {
            outcome->error = notice.isEmpty() ? no_finished_sweep_text() : notice;
        } else {
            outcome->sweeps = archive->sweeps(outcome->error);
            if (outcome->error.isEmpty())
                outcome->report = network_report(*archive, earlier, later, outcome->error, stage);
        }
        QMetaObject::invokeMethod(this, [this, outcome] { take(outcome); });
    });
    connect(worker_, &QThread::finished, worker_, &QObject::deleteLater);
    worker_->start();
}

void NetworkChangesWindow::take(const std::shared_ptr<Outcome>& outcome)
{
    worker_->wait();
    worker_ = nullptr;
    progress_->hide();
    compare_button_->setEnabled(true);
    show_sweeps(outcome->sweeps);
    if (outcome->report) {
        report_ = std::make_unique<NetworkReport>(std::move(*outcome->report));
        status_->clear();
        show_report();
    } else {
        status_->setText(outcome->error);
    }
    emit finished();
}

void NetworkChangesWindow::show_sweeps(const std::vector<SweepInfo>& sweeps)
{
    for (QComboBox* box : {earlier_box_, later_box_}) {
        box->clear();
        for (const SweepInfo& sweep : sweeps) {
            if (sweep.finished_at.isValid())
                box->addItem(sweep_label(sweep), sweep.name);
        }
    }
}

void NetworkChangesWindow::show_report()
{
    earlier_box_->setCurrentIndex(earlier_box_->findData(report_->earlier.name));
    later_box_->setCurrentIndex(later_box_->findData(report_->later.name));
    setWindowTitle(QStringLiteral("全网变化：%1 → %2").arg(report_->earlier.name, report_->later.name));
    counts_->setText(QStringLiteral("比较两轮都读取的%1站：%2")
                         .arg(report_->coverage.compared.size())
                         .arg(QString::fromStdString(network_counts_line(report_->comparison))));
    left_out_->setText(left_out_text(report_->coverage));
    QStringList all;
    for (const LeftOutStation& station : report_->coverage.left_out)
        all.append(QString::fromStdString(station.station + "：" + station.reason));
    left_out_->setToolTip(all.join(u'\n'));
    model_->set_differences(&report_->comparison.differences);
    show_change(filter_->currentIndex() <= 0 ? std::nullopt
                                             : std::optional(static_cast<NetworkChange>(filter_->currentIndex() - 1)));
    table_->resizeColumnsToContents();
    export_button_->setEnabled(true);
}

void NetworkChangesWindow::show_change(std::optional<NetworkChange> change)
{
    const int wanted = change ? static_cast<int>(*change) + 1 : 0;
    if (filter_->currentIndex() != wanted)
        filter_->setCurrentIndex(wanted); // comes back here through the signal
    if (!change) {
        rows_->set_test({});
        return;
    }
    rows_->set_test([this, kind = *change](int row) { return model_->difference(row).changes.has(kind); });
}

void NetworkChangesWindow::export_workbook()
{
    if (!report_)
        return;
    tell_export_outcome(this, guarded_export([this] { return export_network_changes(QDir::currentPath(), *report_); }));
}

TrainRoutesWindow* NetworkChangesWindow::open_routes(int view_row)
{
    if (!report_ || view_row < 0 || view_row >= rows_->rowCount())
        return nullptr;
    const TrainDifference& difference = model_->difference(rows_->mapToSource(rows_->index(view_row, 0)).row());
    const auto route_of = [](const RouteBook& book, std::optional<std::size_t> index) {
        return index ? std::optional(book.routes()[*index]) : std::nullopt;
    };
    auto* window = new TrainRoutesWindow(route_of(report_->earlier_routes, difference.earlier),
                                         route_of(report_->later_routes, difference.later), difference, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

void NetworkChangesWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange && model_)
        model_->set_palette(palette());
    QWidget::changeEvent(event);
}

} // namespace ostrel
