// SPDX-License-Identifier: MIT
#include "cli/compare_command.h"

#include "cli/progress.h"
#include "compare/change_table.h"
#include "compare/changes_export.h"
#include "compare/train_workbook_reader.h"
#include "export/exporter.h"

#include <QDir>
#include <QFileInfo>

namespace ostrel::cli {

namespace {

constexpr int kFailedStatus = 1;

// A cell's tab or line break would split its line.
QString tsv_line(const ChangeRow& row)
{
    QStringList cells;
    for (const std::string& cell : row) {
        QString text = QString::fromStdString(cell);
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\t', u' ').replace(u'\r', u' ');
        cells.append(text.replace(u'\n', u' '));
    }
    return cells.join(u'\t') + u'\n';
}

TrainWorkbook read_side(const QString& side)
{
    if (side.startsWith(QLatin1String("archive:"))) {
        TrainWorkbook unreadable;
        unreadable.error = QStringLiteral("无法读取“%1”：此版本没有存档").arg(side);
        return unreadable;
    }
    return read_train_workbook(side);
}

} // namespace

std::optional<QString> compare_usage_error(const QStringList& sides, bool station_options_given)
{
    if (sides.size() != 2)
        return QStringLiteral("--compare 须给出两个工作簿（先前的、后来的），给了%1个").arg(sides.size());
    if (station_options_given)
        return QStringLiteral("--compare 不能与 -f、--page、--combined、--delay 同用");
    return std::nullopt;
}

QString station_of_workbook(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    for (const QString& suffix : {QStringLiteral("_列车信息.xlsx"), QStringLiteral(".xlsx")}) {
        if (name.endsWith(suffix, Qt::CaseInsensitive))
            return name.chopped(suffix.size());
    }
    return name;
}

int run_compare(const Options& options)
{
    std::vector<TrainRecord> lists[2];
    for (int side = 0; side < 2; ++side) {
        TrainWorkbook read = read_side(options.stations[side]);
        if (!read.ok()) {
            print(stderr, QStringLiteral("ostrel-cli: %1\n").arg(read.error));
            return kFailedStatus;
        }
        lists[side] = std::move(read.records);
    }
    const ScheduleComparison comparison = compare_schedules(lists[0], lists[1]);
    QString out = tsv_line(change_headings());
    for (const TrainChange& change : comparison.changes)
        out += tsv_line(change_row(change));
    print(stdout, out);
    if (!options.quiet)
        print(stderr, QString::fromStdString(counts_line(comparison.counts)) + u'\n');
    if (options.output_dir.isEmpty())
        return 0;
    if (!QDir().mkpath(options.output_dir)) {
        print(stderr, QStringLiteral("ostrel-cli: 无法创建输出文件夹%1\n").arg(options.output_dir));
        return kFailedStatus;
    }
    if (const auto failure = export_changes(options.output_dir, station_of_workbook(options.stations[1]), comparison)) {
        print(stderr, QStringLiteral("ostrel-cli: %1\n").arg(export_failure_message(*failure).replace(u'\n', u' ')));
        return kFailedStatus;
    }
    return 0;
}

} // namespace ostrel::cli
